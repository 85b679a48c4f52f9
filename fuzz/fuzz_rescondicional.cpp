// ResCondicional.txt, the conditional analysis' selected variables, counted
// as the report counts them for a run of as many variables as the first
// byte gives: the non-blank lines of the list, never more than the run's
// variables, so that the count of tests stays a count.
// Readers: src/informe/corrida/CorridaInforme.cpp
#include <algorithm>

#include "ApoyoFuzz.h"
#include "control/LectorLineas.h"
#include "informe/corrida/CorridaInforme.h"
#include "posthoc/TokensLinea.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 1) return 0;
    CorridaInforme c;
    c.analisis = AnalisisInforme::kCondicional;
    c.p.lngNumVariables = datos[0] % 32;
    c.simultaneo = (datos[0] & 0x20) != 0;
    c.K = c.simultaneo ? 2 + (datos[0] >> 6) : 2;
    c.cfg.strRutaSalida = fuzz::Directorio().Ruta() + "/";
    const std::string_view texto(reinterpret_cast<const char*>(datos) + 1, tam - 1);
    fuzz::Escribir(c.cfg.strRutaSalida + "ResCondicional.txt", texto);
    std::int64_t lineas = 0;
    std::size_t masLarga = 0;
    for (std::string_view resto = texto; !resto.empty();) {
        const std::size_t fin = resto.find('\n');
        lineas += LineaEnBlanco(resto.substr(0, fin)) ? 0 : 1;
        masLarga = std::max(masLarga, resto.substr(0, fin).size());
        resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
    }
    bool leida = false;
    std::int64_t n = -1;
    fuzz::Leer([&] {
        n = LeerSeleccionadas(c);
        leida = true;
        const PruebasRealizadas pr = ContarPruebas(c, n);
        fuzz::Exigir(pr.combinaciones >= 0 && pr.pruebas >= 0, "a negative count of tests");
    });
    if (leida)
        fuzz::Exigir(n == lineas, "selected variables miscounted");
    else  // only a line too long for a list of numbers, or too many lines, may stop the count
        fuzz::Exigir(masLarga > kMaxLineaLista || lineas > c.p.lngNumVariables, "a sound list refused");
    return 0;
}
