#pragma once
// The 512-bit block kernel, written once over the popcount: a 512-bit
// register holds the words of the 16 variables of a block (one lane each),
// the prefix row's word is broadcast, and every cell is a lane-wise sum, so
// no horizontal sum is needed. Included by the sources of the two versions
// after their target pragma, with a popcount policy:
//   Vector Contar(Vector)          bit counts of the lane's bytes or words
//   Vector Sumar(Vector, Vector)   add counts
//   Vector Ensanchar(Vector)       counts as 32-bit lane sums
//   static constexpr std::size_t kTramo   words that Sumar may add up
//                                          before Ensanchar is due
//   static constexpr bool kNibbles         counts come from the prefix rows
//                                          split in nibbles (LadoBloque::nibbles)
//   Vector ContarNibbles(Vector bajo, Vector alto)   with kNibbles: the bit
//                                          counts of the bytes of a word given
//                                          as its low and high nibbles
#include <immintrin.h>

#include "escaneo/NucleoBloqueComun.h"

namespace trvx {
namespace {

inline __m512i CargarVector(const std::uint32_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }

// An empty barrier: the compiler keeps the value in a register and does not
// regroup the sums across it (regrouping spilled the accumulators).
#define TRVX_BARRERA(x) __asm__("" : "+v"(x))

// One cell's word from the low and high nibbles of the row's word (bajo,
// alto) and of the plane's (x unmasked, z shifted right by 4).
template <class Pop>
[[gnu::always_inline]] inline __m512i CeldaNibbles(__m512i a, __m512i bajo, __m512i alto, __m512i x, __m512i z) {
    return Pop::Sumar(a, Pop::ContarNibbles(_mm512_and_si512(bajo, x), _mm512_and_si512(alto, z)));
}

// Rows p0, p0 + 1, p0 + 2.
template <class Pop, bool kFaltan>
void ContarNueve512(const LadoBloque& lado, int p0, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const std::uint32_t* r = lado.filas + static_cast<std::size_t>(p0) * W;
    const std::uint32_t *r0 = r, *r1 = r + W, *r2 = r + 2 * W;
    // Nibble rows: low and high halves of each row, one after the other.
    const std::uint32_t* m = lado.nibbles + static_cast<std::size_t>(2 * p0) * W;
    const std::uint32_t *b0 = m, *h0 = m + W, *b1 = m + 2 * W, *h1 = m + 3 * W, *b2 = m + 4 * W, *h2 = m + 5 * W;
    for (std::size_t ini = 0; ini < W; ini += Pop::kTramo) {
        const std::size_t fin = ini + Pop::kTramo < W ? ini + Pop::kTramo : W;
        __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0, a8 = a0,
                a9 = a0;
        for (std::size_t i = ini; i < fin; ++i) {
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque;
            const __m512i x1 = CargarVector(q), x2 = CargarVector(q + 16), x3 = CargarVector(q + 32);
            if constexpr (Pop::kNibbles) {
                // The high nibbles of the planes, shifted once for the three
                // rows; the rows come split, so no mask is needed.
                const __m512i z1 = _mm512_srli_epi16(x1, 4), z2 = _mm512_srli_epi16(x2, 4),
                              z3 = _mm512_srli_epi16(x3, 4);
                __m512i lo = _mm512_set1_epi32(static_cast<int>(b0[i])), hi = _mm512_set1_epi32(static_cast<int>(h0[i]));
                a0 = CeldaNibbles<Pop>(a0, lo, hi, x1, z1);
                a1 = CeldaNibbles<Pop>(a1, lo, hi, x2, z2);
                a2 = CeldaNibbles<Pop>(a2, lo, hi, x3, z3);
                lo = _mm512_set1_epi32(static_cast<int>(b1[i]));
                hi = _mm512_set1_epi32(static_cast<int>(h1[i]));
                a3 = CeldaNibbles<Pop>(a3, lo, hi, x1, z1);
                a4 = CeldaNibbles<Pop>(a4, lo, hi, x2, z2);
                a5 = CeldaNibbles<Pop>(a5, lo, hi, x3, z3);
                lo = _mm512_set1_epi32(static_cast<int>(b2[i]));
                hi = _mm512_set1_epi32(static_cast<int>(h2[i]));
                a6 = CeldaNibbles<Pop>(a6, lo, hi, x1, z1);
                a7 = CeldaNibbles<Pop>(a7, lo, hi, x2, z2);
                a8 = CeldaNibbles<Pop>(a8, lo, hi, x3, z3);
            } else {
                const __m512i y0 = _mm512_set1_epi32(static_cast<int>(r0[i]));
                a0 = Pop::Sumar(a0, Pop::Contar(_mm512_and_si512(y0, x1)));
                a1 = Pop::Sumar(a1, Pop::Contar(_mm512_and_si512(y0, x2)));
                a2 = Pop::Sumar(a2, Pop::Contar(_mm512_and_si512(y0, x3)));
                const __m512i y1 = _mm512_set1_epi32(static_cast<int>(r1[i]));
                a3 = Pop::Sumar(a3, Pop::Contar(_mm512_and_si512(y1, x1)));
                a4 = Pop::Sumar(a4, Pop::Contar(_mm512_and_si512(y1, x2)));
                a5 = Pop::Sumar(a5, Pop::Contar(_mm512_and_si512(y1, x3)));
                const __m512i y2 = _mm512_set1_epi32(static_cast<int>(r2[i]));
                a6 = Pop::Sumar(a6, Pop::Contar(_mm512_and_si512(y2, x1)));
                a7 = Pop::Sumar(a7, Pop::Contar(_mm512_and_si512(y2, x2)));
                a8 = Pop::Sumar(a8, Pop::Contar(_mm512_and_si512(y2, x3)));
            }
            if constexpr (kFaltan) {
                const __m512i o = _mm512_set1_epi32(static_cast<int>(lado.faltan[i]));
                a9 = Pop::Sumar(a9, Pop::Contar(_mm512_or_si512(o, CargarVector(q + 48))));
            }
            TRVX_BARRERA(a0);
            TRVX_BARRERA(a1);
            TRVX_BARRERA(a2);
            TRVX_BARRERA(a3);
            TRVX_BARRERA(a4);
            TRVX_BARRERA(a5);
            TRVX_BARRERA(a6);
            TRVX_BARRERA(a7);
            TRVX_BARRERA(a8);
            TRVX_BARRERA(a9);
        }
        // The first stretch stores its sums, later ones add to them.
        const auto guardar = [ini](std::int32_t* d, __m512i a) {
            __m512i x = Pop::Ensanchar(a);
            if (ini > 0) x = _mm512_add_epi32(x, _mm512_loadu_si512(static_cast<const void*>(d)));
            _mm512_storeu_si512(static_cast<void*>(d), x);
        };
        guardar(n, a0);
        guardar(n + 16, a1);
        guardar(n + 32, a2);
        guardar(n + 48, a3);
        guardar(n + 64, a4);
        guardar(n + 80, a5);
        guardar(n + 96, a6);
        guardar(n + 112, a7);
        guardar(n + 128, a8);
        if constexpr (kFaltan) guardar(faltan, a9);
    }
    if (W == 0) {
        for (int j = 0; j < 9 * kCarrilesBloque; ++j) n[j] = 0;
        if constexpr (kFaltan)
            for (int l = 0; l < kCarrilesBloque; ++l) faltan[l] = 0;
    }
}

// CribarCeldas on 512-bit vectors: eight lanes of doubles at a time, the
// same expressions, the verdicts straight from the comparison masks.
inline void CribarCeldas512(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util) {
        CribarCeldas(p, celdas, s);
        return;
    }
    ConstantesCriba q;
    PrepararCriba(p, s, q);
    const __m512d k = _mm512_set1_pd(q.k), u = _mm512_set1_pd(q.u), cero = _mm512_setzero_pd();
    __m512d T1[2], T2[2];
    for (int h = 0; h < 2; ++h) {
        T1[h] = _mm512_loadu_pd(q.T1 + 8 * h);
        T2[h] = _mm512_loadu_pd(q.T2 + 8 * h);
    }
    for (int i = 0; i < celdas; ++i) {
        std::uint32_t mascara = 0;
        for (int h = 0; h < 2; ++h) {
            const std::size_t j = static_cast<std::size_t>(i * kCarrilesBloque + 8 * h);
            const __m512d A =
                _mm512_maskz_cvtepi32_pd(0xff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.A + j)));
            const __m512d C =
                _mm512_maskz_cvtepi32_pd(0xff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.C + j)));
            const __m512d a = _mm512_add_pd(A, k), c = _mm512_add_pd(C, k);
            const __m512d b = _mm512_add_pd(_mm512_sub_pd(T1[h], A), k);
            const __m512d d = _mm512_add_pd(_mm512_sub_pd(T2[h], C), k);
            const __m512d dif = _mm512_sub_pd(_mm512_mul_pd(a, d), _mm512_mul_pd(b, c));
            const __m512d ab = _mm512_mul_pd(a, b), cd = _mm512_mul_pd(c, d);
            const __m512d suma =
                _mm512_add_pd(_mm512_mul_pd(cd, _mm512_add_pd(a, b)), _mm512_mul_pd(ab, _mm512_add_pd(c, d)));
            __mmask8 falla = _mm512_cmp_pd_mask(ab, cero, _CMP_GT_OQ);
            falla = _mm512_mask_cmp_pd_mask(falla, cd, cero, _CMP_GT_OQ);
            falla = _mm512_mask_cmp_pd_mask(falla, _mm512_mul_pd(dif, dif), _mm512_mul_pd(u, suma), _CMP_LT_OQ);
            mascara |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(~falla)) << (8 * h);
        }
        s.candidatos[i] = static_cast<std::uint16_t>(mascara);
    }
}

template <class Pop>
void ContarLado512(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    for (int p = 0; p < R; p += 3) {
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        if (p == 0 && lado.planos == 4)
            ContarNueve512<Pop, true>(lado, p, celdas, nul);
        else
            ContarNueve512<Pop, false>(lado, p, celdas, nullptr);
    }
    DerivarFaltantes(lado, R, n, nul);
}

template <class Pop>
void ContarBloque512(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                     SalidaBloque& s) {
    ContarLado512<Pop>(f, R, s.A, s.nulF);
    ContarLado512<Pop>(c, R, s.C, s.nulC);
    CribarCeldas512(criba, 3 * R, s);
}

#undef TRVX_BARRERA

}  // namespace
}  // namespace trvx
