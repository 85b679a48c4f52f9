// The import's individuals.tsv, read for a run whose shape the first four
// bytes give (studies, and the study files' cases, controls and filter
// controls). No study and group may hold more individuals than its file.
// Readers: src/informe/corrida/TamanosEstudios.cpp
#include "ApoyoFuzz.h"
#include "informe/corrida/TamanosEstudios.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 4) return 0;
    ParametrosEntrada p;
    p.intNumEstudios = 1 + datos[0] % 12;
    p.lngNumIndividuosF = datos[1] % 16;
    p.lngNumIndividuosC = datos[2] % 16;
    p.lngNumIndividuosCF = datos[3] % 16;
    const std::string ruta = fuzz::Directorio().Dentro("individuals.tsv");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos) + 4, tam - 4));
    fuzz::Leer([&] {
        const TamanosEstudios t = LeerTamanosEstudios(ruta, p);
        const std::size_t S = static_cast<std::size_t>(p.intNumEstudios);
        fuzz::Exigir(t.casos.size() == S && t.controles.size() == S && t.filtro.size() == S, "a size per study");
        for (std::size_t s = 0; s < S; ++s)
            fuzz::Exigir(t.casos[s] >= 0 && t.casos[s] <= p.lngNumIndividuosF && t.controles[s] >= 0 &&
                             t.controles[s] <= p.lngNumIndividuosC && t.filtro[s] >= 0 &&
                             t.filtro[s] <= p.lngNumIndividuosCF,
                         "a study larger than its file");
    });
    return 0;
}
