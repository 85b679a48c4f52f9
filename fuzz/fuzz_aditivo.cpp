// additive.tsv as the report reads it. A file read whole holds at least 19
// draws, its pairs ascending and of two distinct variables, each with all
// six figures of every draw or with a reason; written back it reads the
// same.
// Readers: src/permutaciones/FicheroAditivo.cpp src/salida/LineasConCabecera.cpp
#include <vector>

#include "ApoyoFuzz.h"
#include "permutaciones/FicheroAditivo.h"
#include "permutaciones/FicheroCompaneros.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("additive.tsv");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        const FicheroAditivo f = LeerFicheroAditivo(ruta);
        fuzz::Exigir(f.sorteos >= kMinPermutacionesCompaneros, "a file of fewer than 19 draws");
        fuzz::Exigir(!f.entradas.empty(), "a file without its inputs");
        std::pair<std::int32_t, std::int32_t> anterior{0, 0};
        for (const FigurasAditivo& p : f.pares) {
            fuzz::Exigir(std::pair{p.v1, p.v2} > anterior, "pairs out of order");
            fuzz::Exigir(p.v1 != p.v2, "a pair of one variable");
            fuzz::Exigir(p.razon.empty() ? p.maximos.size() == 6 * static_cast<std::size_t>(f.sorteos)
                                         : p.maximos.empty(),
                         "a pair half read");
            fuzz::Exigir(BuscarAditivo(f, p.v1, p.v2) == &p, "a pair not found");
            anterior = {p.v1, p.v2};
        }
        const std::string otra = fuzz::Directorio().Dentro("additive-again.tsv");
        EscribirAditivo(otra, f);
        const FicheroAditivo g = LeerFicheroAditivo(otra);
        fuzz::Exigir(g.sorteos == f.sorteos && g.semilla == f.semilla && g.entradas == f.entradas &&
                         g.pares.size() == f.pares.size(),
                     "written back, the file reads otherwise");
        for (std::size_t i = 0; i < g.pares.size(); ++i)
            fuzz::Exigir(g.pares[i].razon == f.pares[i].razon, "written back, a reason reads otherwise");
    });
    return 0;
}
