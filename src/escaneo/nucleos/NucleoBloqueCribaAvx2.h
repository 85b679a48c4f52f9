#pragma once
// The screen of the AVX2 block kernel (escaneo/nucleos/NucleoBloqueAvx2.cpp): the
// single-precision pre-screen of NucleoBloqueComun.h, 8 lanes a vector,
// where its products are exact (CribaSimple::Exacta; AVX2 alone has no
// fused multiply-add for the rounding bound of the other form), otherwise
// CribarCeldas. Both give FallaSegura's verdicts exactly.
#include <immintrin.h>

#include "escaneo/nucleos/NucleoBloqueComun.h"

namespace trvx {
namespace {

struct CribaSimpleAvx2 {
    __m256 k, bajo, alto, T1k[2], T2k[2], S1[2], S2[2];
    bool dentro;  // every lane has 0 <= Nul <= T
    CribaSimpleAvx2(const ParametrosCriba& p, const SalidaBloque& s)
        : k(_mm256_set1_ps(static_cast<float>(p.k))),
          bajo(_mm256_set1_ps(p.umbralBajo)),
          alto(_mm256_set1_ps(p.umbralAlto)) {
        const __m256i T1 = _mm256_set1_epi32(static_cast<std::int32_t>(p.T1));
        const __m256i T2 = _mm256_set1_epi32(static_cast<std::int32_t>(p.T2));
        const __m256i cero = _mm256_setzero_si256();
        const __m256 k2 = _mm256_add_ps(k, k);
        __m256i fuera = cero;
        for (int h = 0; h < 2; ++h) {
            const __m256i nulF = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.nulF + 8 * h));
            const __m256i nulC = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.nulC + 8 * h));
            // Nul < 0 or Nul > T
            fuera = _mm256_or_si256(fuera, _mm256_cmpgt_epi32(cero, nulF));
            fuera = _mm256_or_si256(fuera, _mm256_cmpgt_epi32(nulF, T1));
            fuera = _mm256_or_si256(fuera, _mm256_cmpgt_epi32(cero, nulC));
            fuera = _mm256_or_si256(fuera, _mm256_cmpgt_epi32(nulC, T2));
            // T - Nul, exact as an integer below 2^21 where dentro.
            const __m256 t1 = _mm256_cvtepi32_ps(_mm256_sub_epi32(T1, nulF));
            const __m256 t2 = _mm256_cvtepi32_ps(_mm256_sub_epi32(T2, nulC));
            T1k[h] = _mm256_add_ps(t1, k);
            T2k[h] = _mm256_add_ps(t2, k);
            S1[h] = _mm256_add_ps(t1, k2);
            S2[h] = _mm256_add_ps(t2, k2);
        }
        dentro = _mm256_testz_si256(fuera, fuera);
    }

    // The lanes of cell i that certainly fail (falla) and those the
    // pre-screen cannot settle (dudosa); the others are candidates.
    [[gnu::always_inline]] void Clasificar(const SalidaBloque& s, int i, std::uint32_t& falla,
                                           std::uint32_t& dudosa) const {
        falla = dudosa = 0;
        const __m256 cero = _mm256_setzero_ps();
        for (int h = 0; h < 2; ++h) {
            const std::size_t j = static_cast<std::size_t>(i * kCarrilesBloque + 8 * h);
            const __m256 A = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.A + j)));
            const __m256 C = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.C + j)));
            const __m256 a = _mm256_add_ps(A, k), c = _mm256_add_ps(C, k);
            const __m256 b = _mm256_sub_ps(T1k[h], A), d = _mm256_sub_ps(T2k[h], C);
            const __m256 dif = _mm256_sub_ps(_mm256_mul_ps(a, d), _mm256_mul_ps(b, c));
            const __m256 ab = _mm256_mul_ps(a, b), cd = _mm256_mul_ps(c, d);
            const __m256 suma = _mm256_add_ps(_mm256_mul_ps(cd, S1[h]), _mm256_mul_ps(ab, S2[h]));
            const __m256 dif2 = _mm256_mul_ps(dif, dif);
            const __m256 positivas =
                _mm256_and_ps(_mm256_cmp_ps(ab, cero, _CMP_GT_OQ), _mm256_cmp_ps(cd, cero, _CMP_GT_OQ));
            const __m256 f = _mm256_and_ps(positivas, _mm256_cmp_ps(dif2, _mm256_mul_ps(bajo, suma), _CMP_LT_OQ));
            const __m256 pasa = _mm256_cmp_ps(dif2, _mm256_mul_ps(alto, suma), _CMP_GE_OQ);
            const __m256 u = _mm256_andnot_ps(_mm256_or_ps(f, pasa), positivas);
            falla |= static_cast<std::uint32_t>(_mm256_movemask_ps(f)) << (8 * h);
            dudosa |= static_cast<std::uint32_t>(_mm256_movemask_ps(u)) << (8 * h);
        }
    }
};

inline void CribarCeldasAvx2(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util || p.simple != CribaSimple::Exacta) {
        CribarCeldas(p, celdas, s);
        return;
    }
    const CribaSimpleAvx2 v(p, s);
    if (!v.dentro) {
        CribarCeldas(p, celdas, s);
        return;
    }
    for (int i = 0; i < celdas; ++i) {
        std::uint32_t falla, dudosa;
        v.Clasificar(s, i, falla, dudosa);
        std::uint32_t candidatos = ~falla;
        if (__builtin_expect(dudosa != 0, 0)) candidatos = CandidatosCeldaAparte(p, s, i);
        s.candidatos[i] = static_cast<std::uint16_t>(candidatos);
    }
}

}  // namespace
}  // namespace trvx
