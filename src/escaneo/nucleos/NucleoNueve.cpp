#include "escaneo/nucleos/NucleoNueve.h"


#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace trvx {

#if defined(__x86_64__)

namespace {

// Bit count of every byte of v (each 0..8).
__attribute__((target("avx2"))) inline __m256i ContarBytes(__m256i v, __m256i tabla, __m256i nibble) {
    const __m256i bajo = _mm256_and_si256(v, nibble);
    const __m256i alto = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    return _mm256_add_epi8(_mm256_shuffle_epi8(tabla, bajo), _mm256_shuffle_epi8(tabla, alto));
}

__attribute__((target("avx2"))) inline __m256i Cargar(const std::uint64_t* p, std::size_t i) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
}

// Adds the byte sums of four accumulators to total[0..3]: the four lane
// sums of each are folded together in a few shuffles instead of one
// horizontal sum per accumulator.
__attribute__((target("avx2"))) inline void SumarCuatro(__m256i a0, __m256i a1, __m256i a2, __m256i a3,
                                                        std::int64_t* total) {
    const __m256i cero = _mm256_setzero_si256();
    const __m256i s0 = _mm256_sad_epu8(a0, cero), s1 = _mm256_sad_epu8(a1, cero);
    const __m256i s2 = _mm256_sad_epu8(a2, cero), s3 = _mm256_sad_epu8(a3, cero);
    // t01 = [s0.0 + s0.1, s1.0 + s1.1, s0.2 + s0.3, s1.2 + s1.3], likewise t23.
    const __m256i t01 = _mm256_add_epi64(_mm256_unpacklo_epi64(s0, s1), _mm256_unpackhi_epi64(s0, s1));
    const __m256i t23 = _mm256_add_epi64(_mm256_unpacklo_epi64(s2, s3), _mm256_unpackhi_epi64(s2, s3));
    // [t01.lo, t23.lo] + [t01.hi, t23.hi] = [s0, s1, s2, s3].
    const __m256i suma = _mm256_add_epi64(_mm256_permute2x128_si256(t01, t23, 0x20),
                                          _mm256_permute2x128_si256(t01, t23, 0x31));
    alignas(32) std::int64_t r[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(r), suma);
    for (int k = 0; k < 4; ++k) total[k] += r[k];
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t ContarNueveAvx2(const std::uint64_t* r, const std::uint64_t* o,
                                                             const PlanosVariable& v, std::size_t w,
                                                             std::int32_t n[9]) {
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3,
                                           1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const std::uint64_t *q0 = v.q[0], *q1 = v.q[1], *q2 = v.q[2], *q3 = v.q[3];
    const std::uint64_t *r0 = r, *r1 = r + w, *r2 = r + 2 * w;
    std::int64_t total[10] = {};
    const std::size_t bloques = w / 4;
    // Two passes over the words, rows 0 and 1 with the missing count, then
    // row 2, so that the accumulators and operands of a pass fit in the
    // sixteen vector registers. A byte adds at most 8 per block: blocks are
    // taken 31 at a time so that byte counters stay below 256.
    for (std::size_t ini = 0; ini < bloques; ini += 31) {
        const std::size_t fin = ini + 31 < bloques ? ini + 31 : bloques;
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a9 = a0;
        for (std::size_t b = ini; b < fin; ++b) {
            const std::size_t i = 4 * b;
            const __m256i x1 = Cargar(q1, i), x2 = Cargar(q2, i), x3 = Cargar(q3, i);
            const __m256i y0 = Cargar(r0, i), y1 = Cargar(r1, i);
            a0 = _mm256_add_epi8(a0, ContarBytes(_mm256_and_si256(y0, x1), tabla, nibble));
            a1 = _mm256_add_epi8(a1, ContarBytes(_mm256_and_si256(y0, x2), tabla, nibble));
            a2 = _mm256_add_epi8(a2, ContarBytes(_mm256_and_si256(y0, x3), tabla, nibble));
            a3 = _mm256_add_epi8(a3, ContarBytes(_mm256_and_si256(y1, x1), tabla, nibble));
            a4 = _mm256_add_epi8(a4, ContarBytes(_mm256_and_si256(y1, x2), tabla, nibble));
            a5 = _mm256_add_epi8(a5, ContarBytes(_mm256_and_si256(y1, x3), tabla, nibble));
            a9 = _mm256_add_epi8(a9, ContarBytes(_mm256_or_si256(Cargar(o, i), Cargar(q0, i)), tabla, nibble));
        }
        __m256i a6 = _mm256_setzero_si256(), a7 = a6, a8 = a6;
        for (std::size_t b = ini; b < fin; ++b) {
            const std::size_t i = 4 * b;
            const __m256i y2 = Cargar(r2, i);
            a6 = _mm256_add_epi8(a6, ContarBytes(_mm256_and_si256(y2, Cargar(q1, i)), tabla, nibble));
            a7 = _mm256_add_epi8(a7, ContarBytes(_mm256_and_si256(y2, Cargar(q2, i)), tabla, nibble));
            a8 = _mm256_add_epi8(a8, ContarBytes(_mm256_and_si256(y2, Cargar(q3, i)), tabla, nibble));
        }
        SumarCuatro(a0, a1, a2, a3, total);
        SumarCuatro(a4, a5, a6, a7, total + 4);
        alignas(32) std::int64_t resto[4] = {};
        SumarCuatro(a8, a9, _mm256_setzero_si256(), _mm256_setzero_si256(), resto);
        total[8] += resto[0];
        total[9] += resto[1];
    }
    for (std::size_t i = 4 * bloques; i < w; ++i) {
        const std::uint64_t x1 = q1[i], x2 = q2[i], x3 = q3[i];
        const std::uint64_t y0 = r0[i], y1 = r1[i], y2 = r2[i];
        total[0] += std::popcount(y0 & x1);
        total[1] += std::popcount(y0 & x2);
        total[2] += std::popcount(y0 & x3);
        total[3] += std::popcount(y1 & x1);
        total[4] += std::popcount(y1 & x2);
        total[5] += std::popcount(y1 & x3);
        total[6] += std::popcount(y2 & x1);
        total[7] += std::popcount(y2 & x2);
        total[8] += std::popcount(y2 & x3);
        total[9] += std::popcount(o[i] | q0[i]);
    }
    for (int g = 0; g < 9; ++g) n[g] = static_cast<std::int32_t>(total[g]);
    return static_cast<std::int32_t>(total[9]);
}

NucleoNueve ElegirNucleoNueve(std::size_t w) {
    // Measured: below two vectors per row the scalar count is faster.
    return w >= 8 && __builtin_cpu_supports("avx2") ? &ContarNueveAvx2 : nullptr;
}

#else

std::int32_t ContarNueveAvx2(const std::uint64_t* r, const std::uint64_t* o, const PlanosVariable& v,
                             std::size_t w, std::int32_t n[9]) {
    return ContarNueveEscalar(r, o, v, w, n);
}

NucleoNueve ElegirNucleoNueve(std::size_t) { return nullptr; }

#endif

}  // namespace trvx
