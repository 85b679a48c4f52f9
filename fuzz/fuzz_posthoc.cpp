// The post-hoc list, read for the combination order and the number of
// variables that its first two bytes give. Every entry kept must name
// variables within the run.
// Readers: src/posthoc/CargarVariablesPostHoc.cpp src/posthoc/TokensLinea.cpp
#include "ApoyoFuzz.h"
#include "posthoc/CargarVariablesPostHoc.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 2) return 0;
    // Orders -1..5: those outside 0..4 read entries without values.
    const std::int32_t orden = static_cast<std::int32_t>(datos[0] % 7) - 1;
    const std::int32_t numVariables = 1 + datos[1];
    Configuracion cfg;
    cfg.strRutaPostHoc = fuzz::Directorio().Dentro("posthoc.txt");
    fuzz::Escribir(cfg.strRutaPostHoc, std::string_view(reinterpret_cast<const char*>(datos) + 2, tam - 2));
    fuzz::Leer([&] {
        const ListaPostHoc l = frmCargarVariablesPostHoc(cfg, orden, numVariables);
        fuzz::Exigir(l.lngNumVariablesPostHoc == static_cast<std::int64_t>(l.pPH.size()), "wrong entry count");
        const int N = VariablesDeOrden(orden);
        for (const CombinacionPostHoc& e : l.pPH)
            for (int i = 0; i < 5; ++i) {
                const ParPostHoc& par = e.pares[static_cast<std::size_t>(i)];
                if (i < N)
                    fuzz::Exigir(par.lngVariable >= 1 && par.lngVariable <= numVariables, "a variable outside the run");
                else
                    fuzz::Exigir(par == ParPostHoc{}, "a pair past the order holds a value");
            }
    });
    return 0;
}
