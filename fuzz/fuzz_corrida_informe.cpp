// The run parameters as the report reads them from a run directory, and the
// analysis they name. A run that the report accepts must name results of one
// to five variables in at least one file, and a description and a count of
// tests that hold.
// Readers: src/informe/corrida/CorridaInforme.cpp
#include <cmath>

#include "ApoyoFuzz.h"
#include "informe/corrida/CorridaInforme.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string dir = fuzz::Directorio().Ruta() + "/";
    fuzz::Escribir(dir + "DatosEntrada.txt", std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        const CorridaInforme c = CargarCorridaInforme(dir);
        fuzz::Exigir(c.K >= 1 && c.K <= 5, "results of " + std::to_string(c.K) + " variables");
        fuzz::Exigir(c.trabajadores >= 1, "no result file");
        fuzz::Exigir(!DescribirAnalisis(c).empty(), "an analysis without a description");
        const std::int64_t seleccionadas = std::max<std::int64_t>(0, std::min<std::int64_t>(c.p.lngNumVariables, 3));
        const PruebasRealizadas pr = ContarPruebas(c, seleccionadas);
        fuzz::Exigir(!std::isnan(pr.combinaciones) && !std::isnan(pr.pruebas) && pr.combinaciones >= 0 &&
                         pr.pruebas >= 0,
                     "a count of tests that is no count");
    });
    return 0;
}
