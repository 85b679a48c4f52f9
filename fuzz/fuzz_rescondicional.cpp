// ResCondicional.txt, the conditional analysis' selected variables, counted
// as the report counts them: the non-blank lines of the list.
#include <algorithm>

#include "ApoyoFuzz.h"
#include "control/LectorLineas.h"
#include "informe/CorridaInforme.h"
#include "posthoc/TokensLinea.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    CorridaInforme c;
    c.analisis = AnalisisInforme::kCondicional;
    c.cfg.strRutaSalida = fuzz::Directorio().Ruta() + "/";
    const std::string_view texto(reinterpret_cast<const char*>(datos), tam);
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
    });
    // Only a line too long for a list of numbers may stop the count.
    if (leida) fuzz::Exigir(n == lineas, "selected variables miscounted");
    else fuzz::Exigir(masLarga > kMaxLineaLista, "a list of short lines refused");
    return 0;
}
