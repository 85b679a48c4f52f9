// The block kernel with 256-bit vectors: the 16 lanes of a block in two
// halves of eight, bit counts of the bytes from a nibble table, added up in
// bytes for up to 31 words, then widened to 32-bit lane sums.
#include <cstddef>
#include <cstdint>

#include "escaneo/NucleoBloque.h"

#if defined(__x86_64__)

#pragma GCC target("avx2")
#include <immintrin.h>

#include "escaneo/NucleoBloqueComun.h"

namespace trvx {

namespace {

// Each byte is split into two nibbles and both are looked up in the table, so a byte yields 0 to
// 8: 0xB7 gives 3 for the 7 plus 3 for the B, 6 in all. The table is written twice because the
// shuffle looks up within each 128-bit half separately.
inline __m256i ContarBytes(__m256i x) {
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i bajo = _mm256_and_si256(x, nibble);
    // The shift works on 16-bit units and drags bits of the neighbouring byte in; the mask removes
    // them, and a set top bit left in an index would make the shuffle return 0.
    const __m256i alto = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    return _mm256_add_epi8(_mm256_shuffle_epi8(tabla, bajo), _mm256_shuffle_epi8(tabla, alto));
}

// Adds four neighbouring bytes into their 32-bit lane, in two pairwise steps with weights of 1.
// The counts must be the first operand of maddubs, the one read as unsigned: a byte may reach 248,
// which as a signed value would be negative.
inline __m256i Ensanchar(__m256i a) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(a, _mm256_set1_epi8(1)), _mm256_set1_epi16(1));
}

inline __m256i Cargar(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

inline __m256i Cuenta(__m256i y, const std::uint32_t* q) { return ContarBytes(_mm256_and_si256(y, Cargar(q))); }

// Nine cells (and the missing count when `faltan`) of lanes 8h .. 8h + 7.
template <bool kFaltan>
void ContarMitad(const LadoBloque& lado, const std::uint32_t* r, int h, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    __m256i total[10];
    for (auto& t : total) t = _mm256_setzero_si256();
    // 31 words at 8 bits per byte reach 248; a 32nd could reach 256 and wrap the byte to 0.
    for (std::size_t ini = 0; ini < W; ini += 31) {
        const std::size_t fin = ini + 31 < W ? ini + 31 : W;
        __m256i a[10];
        for (auto& x : a) x = _mm256_setzero_si256();
        for (std::size_t i = ini; i < fin; ++i) {
            // Word i has P planes of 16 lanes one after the other: with P = 3, word 2 of the upper
            // half (h = 1) starts at 2 * 3 * 16 + 8 = 104.
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque + 8 * h;
            for (int fila = 0; fila < 3; ++fila) {
                const __m256i y = _mm256_set1_epi32(static_cast<int>(r[static_cast<std::size_t>(fila) * W + i]));
                for (int g = 0; g < 3; ++g)
                    a[fila * 3 + g] = _mm256_add_epi8(a[fila * 3 + g], Cuenta(y, q + g * kCarrilesBloque));
            }
            if constexpr (kFaltan) {
                const __m256i o = _mm256_set1_epi32(static_cast<int>(lado.faltan[i]));
                // Reads a fourth plane, so this branch is valid only for blocks with planos == 4.
                a[9] = _mm256_add_epi8(a[9], ContarBytes(_mm256_or_si256(o, Cargar(q + 3 * kCarrilesBloque))));
            }
        }
        for (int j = 0; j < 10; ++j) total[j] = _mm256_add_epi32(total[j], Ensanchar(a[j]));
    }
    for (int j = 0; j < 9; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + j * kCarrilesBloque + 8 * h), total[j]);
    if constexpr (kFaltan) _mm256_storeu_si256(reinterpret_cast<__m256i*>(faltan + 8 * h), total[9]);
}

// Takes the rows three at a time and always reads and writes all three, so filas and n need room
// up to the next multiple of three when R is not one.
void ContarLadoAvx2(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    for (int p = 0; p < R; p += 3) {
        const std::uint32_t* r = lado.filas + static_cast<std::size_t>(p) * lado.palabras;
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        for (int h = 0; h < 2; ++h) {
            // The missing count does not depend on the prefix row, so the first three rows are
            // enough to obtain it.
            if (p == 0 && lado.planos == 4)
                ContarMitad<true>(lado, r, h, celdas, nul);
            else
                ContarMitad<false>(lado, r, h, celdas, nullptr);
        }
    }
    DerivarFaltantes(lado, R, n, nul);
}

}  // namespace

void ContarBloqueAvx2(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                      SalidaBloque& s) {
    // Both sides are counted before the screen, which reads the cells and the missing counts of
    // the two.
    ContarLadoAvx2(f, R, s.A, s.nulF);
    ContarLadoAvx2(c, R, s.C, s.nulC);
    CribarCeldas(criba, 3 * R, s);
}

}  // namespace trvx

#else

namespace trvx {
void ContarBloqueAvx2(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                      SalidaBloque& s) {
    ContarBloqueEscalar(f, c, R, criba, s);
}
}  // namespace trvx

#endif
