/*
 * Counts, for three prefix rows against three planes of one variable, the bits set in each of the
 * nine intersections, plus the bits set in either of two further masks. ElegirNucleoNueve hands
 * out the AVX2 version only when the rows are long enough and the processor has the instructions,
 * and otherwise a null pointer. The vector version works on blocks of four 64-bit words, gathers
 * byte counts for a limited number of blocks, moves them to 64-bit totals and finishes the
 * remaining words with scalar popcounts. On other platforms the same function forwards to the
 * scalar count.
 */
#include "escaneo/NucleoNueve.h"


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

// The sum of absolute differences against zero adds each group of eight bytes into a 64-bit lane;
// the two 128-bit halves and then their two lanes are added. No byte sum can overflow here.
__attribute__((target("avx2"))) inline std::int64_t SumarBytes(__m256i acumulado) {
    const __m256i s = _mm256_sad_epu8(acumulado, _mm256_setzero_si256());
    const __m128i m = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return _mm_cvtsi128_si64(m) + _mm_extract_epi64(m, 1);
}

}  // namespace

// The rows lie one after the other in r, w words each, and n is filled row by row: n[3 * row +
// plane - 1]. The return value is the tenth count. The target attribute compiles just this
// function for AVX2, so it may be called only after the processor check in ElegirNucleoNueve.
__attribute__((target("avx2"))) std::int32_t ContarNueveAvx2(const std::uint64_t* r, const std::uint64_t* o,
                                                             const PlanosVariable& v, std::size_t w,
                                                             std::int32_t n[9]) {
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3,
                                           1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const std::uint64_t *q0 = v.q[0], *q1 = v.q[1], *q2 = v.q[2], *q3 = v.q[3];
    const std::uint64_t *r0 = r, *r1 = r + w, *r2 = r + 2 * w;
    std::int64_t total[10] = {};
    // Whole vectors only: with w = 10 there are 2 blocks covering words 0 to 7, and words 8 and 9
    // go to the scalar loop. No load passes the end of a row.
    const std::size_t bloques = w / 4;
    std::size_t b = 0;
    while (b < bloques) {
        // A byte adds at most 8 per block: 31 blocks stay below 256.
        const std::size_t hasta = b + 31 < bloques ? b + 31 : bloques;
        __m256i acc[10];
        for (auto& a : acc) a = _mm256_setzero_si256();
        for (; b < hasta; ++b) {
            const std::size_t i = 4 * b;
            const __m256i x1 = Cargar(q1, i), x2 = Cargar(q2, i), x3 = Cargar(q3, i);
            const __m256i y0 = Cargar(r0, i), y1 = Cargar(r1, i), y2 = Cargar(r2, i);
            acc[0] = _mm256_add_epi8(acc[0], ContarBytes(_mm256_and_si256(y0, x1), tabla, nibble));
            acc[1] = _mm256_add_epi8(acc[1], ContarBytes(_mm256_and_si256(y0, x2), tabla, nibble));
            acc[2] = _mm256_add_epi8(acc[2], ContarBytes(_mm256_and_si256(y0, x3), tabla, nibble));
            acc[3] = _mm256_add_epi8(acc[3], ContarBytes(_mm256_and_si256(y1, x1), tabla, nibble));
            acc[4] = _mm256_add_epi8(acc[4], ContarBytes(_mm256_and_si256(y1, x2), tabla, nibble));
            acc[5] = _mm256_add_epi8(acc[5], ContarBytes(_mm256_and_si256(y1, x3), tabla, nibble));
            acc[6] = _mm256_add_epi8(acc[6], ContarBytes(_mm256_and_si256(y2, x1), tabla, nibble));
            acc[7] = _mm256_add_epi8(acc[7], ContarBytes(_mm256_and_si256(y2, x2), tabla, nibble));
            acc[8] = _mm256_add_epi8(acc[8], ContarBytes(_mm256_and_si256(y2, x3), tabla, nibble));
            // The OR comes before the count, so an individual marked in both masks is counted
            // once.
            acc[9] = _mm256_add_epi8(acc[9], ContarBytes(_mm256_or_si256(Cargar(o, i), Cargar(q0, i)), tabla, nibble));
        }
        // The byte counters start again from zero in the next stretch, so they are emptied into
        // the totals here.
        for (int k = 0; k < 10; ++k) total[k] += SumarBytes(acc[k]);
    }
    // Same ten counts in the same order as the vector loop, added to the same totals; with w below
    // 4 this loop does all the work.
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

// A null result tells the caller that there is no vector version to use. Eight words are exactly
// two vectors, so w = 8 qualifies and w = 7 does not.
NucleoNueve ElegirNucleoNueve(std::size_t w) {
    // Measured: below two vectors per row the scalar count is faster.
    return w >= 8 && __builtin_cpu_supports("avx2") ? &ContarNueveAvx2 : nullptr;
}

#else

// Keeps the symbol defined on every platform, with the same results.
std::int32_t ContarNueveAvx2(const std::uint64_t* r, const std::uint64_t* o, const PlanosVariable& v,
                             std::size_t w, std::int32_t n[9]) {
    return ContarNueveEscalar(r, o, v, w, n);
}

NucleoNueve ElegirNucleoNueve(std::size_t) { return nullptr; }

#endif

}  // namespace trvx
