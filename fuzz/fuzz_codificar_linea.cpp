// The coding of 64 characters of a study line into the four bit planes and
// the mark of codes 4..9: the vector version must give the portable version's
// words, and every bit must be what its character says.
// Readers: src/datos/CodificarLinea.cpp
#include <cstring>

#include "ApoyoFuzz.h"
#include "datos/CodificarLinea.h"

using namespace trvx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    for (std::size_t ini = 0; ini < tam; ini += 64) {
        char bloque[64];
        std::memset(bloque, 0, sizeof bloque);
        std::memcpy(bloque, datos + ini, std::min<std::size_t>(64, tam - ini));
        const PalabrasCodigos e = CodificarBloqueEscalar(bloque);
        if (HayCodificacionSse2()) {
            const PalabrasCodigos v = CodificarBloqueSse2(bloque);
            fuzz::Exigir(std::memcmp(&e, &v, sizeof e) == 0, "the vector coding differs from the portable one");
        }
        for (int i = 0; i < 64; ++i) {
            const char c = bloque[i];
            const int codigo = c >= '0' && c <= '9' ? c - '0' : 0;
            for (int k = 0; k < 4; ++k)
                fuzz::Exigir(((e.plano[k] >> i) & 1) == (codigo == k ? 1u : 0u), "a plane bit differs from its character");
            fuzz::Exigir(((e.otros >> i) & 1) == (codigo >= 4 ? 1u : 0u), "the mark of codes 4..9 is wrong");
        }
    }
    return 0;
}
