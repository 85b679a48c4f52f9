#pragma once
// The parts of the 512-bit block kernels' screen (CribarCeldas512 in
// escaneo/nucleos/NucleoBloque512.h): the single-precision pre-screen of
// NucleoBloqueComun.h, 16 lanes a vector, and the double screen, 8 lanes a
// vector. Both give FallaSegura's verdicts exactly.
#include <immintrin.h>

#include "escaneo/nucleos/NucleoBloqueComun.h"

namespace trvx {
namespace {

// The double screen: the lanes of cell i that fail, with CribarCeldas's
// expressions.
struct CribaDoble512 {
    __m512d k, u, T1[2], T2[2];
    explicit CribaDoble512(const ConstantesCriba& q) : k(_mm512_set1_pd(q.k)), u(_mm512_set1_pd(q.u)) {
        for (int h = 0; h < 2; ++h) {
            T1[h] = _mm512_loadu_pd(q.T1 + 8 * h);
            T2[h] = _mm512_loadu_pd(q.T2 + 8 * h);
        }
    }
    [[gnu::always_inline]] std::uint32_t Fallan(const SalidaBloque& s, int i) const {
        const __m512d cero = _mm512_setzero_pd();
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
            mascara |= static_cast<std::uint32_t>(falla) << (8 * h);
        }
        return mascara;
    }
};

// The pre-screen's constants in vectors, per lane: with t = T - Nul,
// t1, t2; P = k (t + k); S = t + 2k; K = P2 - P1 = k (t2 - t1).
struct CribaSimple512 {
    __m512 t1, t2, P1, P2, S1, S2, K, bajo, alto, bajoS1, bajoS2;
    bool dentro;  // every lane has 0 <= Nul <= T
    CribaSimple512(const ParametrosCriba& p, const SalidaBloque& s)
        : bajo(_mm512_set1_ps(p.umbralBajo)), alto(_mm512_set1_ps(p.umbralAlto)) {
        const __m512i T1 = _mm512_set1_epi32(static_cast<std::int32_t>(p.T1));
        const __m512i T2 = _mm512_set1_epi32(static_cast<std::int32_t>(p.T2));
        const __m512i nulF = _mm512_load_si512(static_cast<const void*>(s.nulF));
        const __m512i nulC = _mm512_load_si512(static_cast<const void*>(s.nulC));
        const __m512i cero = _mm512_setzero_si512();
        __mmask16 m = _mm512_cmp_epi32_mask(nulF, cero, _MM_CMPINT_NLT);
        m = _mm512_mask_cmp_epi32_mask(m, nulF, T1, _MM_CMPINT_LE);
        m = _mm512_mask_cmp_epi32_mask(m, nulC, cero, _MM_CMPINT_NLT);
        m = _mm512_mask_cmp_epi32_mask(m, nulC, T2, _MM_CMPINT_LE);
        dentro = m == 0xffff;
        // All exact where dentro (NucleoBloqueComun.h).
        const __m512 k = _mm512_set1_ps(static_cast<float>(p.k)), k2 = _mm512_add_ps(k, k);
        t1 = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_sub_epi32(T1, nulF));
        t2 = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_sub_epi32(T2, nulC));
        P1 = _mm512_mul_ps(k, _mm512_add_ps(t1, k));
        P2 = _mm512_mul_ps(k, _mm512_add_ps(t2, k));
        S1 = _mm512_add_ps(t1, k2);
        S2 = _mm512_add_ps(t2, k2);
        K = _mm512_sub_ps(P2, P1);
        bajoS1 = _mm512_mul_ps(bajo, S1);
        bajoS2 = _mm512_mul_ps(bajo, S2);
    }

    // The bounds of cell i's dif^2 and what they prove: positivas, the lanes
    // whose cells are all positive (FallaSegura's sign test, or every lane
    // without kSignos); nofalla, the positive lanes not proven to fail
    // (upper bound^2 >= fl(bajo suma), or with kPlegado >= the same bound
    // formed from bajo S1 and bajo S2); cierta, the positive lanes whose
    // lower bound holds; menor, the lower bound squared.
    struct Cotas {
        __mmask16 positivas, nofalla, cierta;
        __m512 menor, suma;
    };
    template <CribaSimple kTipo, bool kSignos = true, bool kPlegado = false>
    [[gnu::always_inline]] Cotas Acotar(const SalidaBloque& s, int i) const {
        const std::size_t j = static_cast<std::size_t>(i * kCarrilesBloque);
        const __m512 A = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_loadu_si512(static_cast<const void*>(s.A + j)));
        const __m512 C = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_loadu_si512(static_cast<const void*>(s.C + j)));
        // ab = (A + k)(t1 + k - A) = A (t1 - A) + P1, cd likewise.
        const __m512 ab = _mm512_fmadd_ps(A, _mm512_sub_ps(t1, A), P1);
        const __m512 cd = _mm512_fmadd_ps(C, _mm512_sub_ps(t2, C), P2);
        // ad - bc = A S2 - C S1 + K.
        const __m512 I = _mm512_fnmadd_ps(C, S1, K);
        const __m512 dif = _mm512_fmadd_ps(A, S2, I);
        Cotas x;
        const __m512 cero = _mm512_setzero_ps();
        if constexpr (kSignos) {
            x.positivas = _mm512_cmp_ps_mask(ab, cero, _CMP_GT_OQ);
            x.positivas = _mm512_mask_cmp_ps_mask(x.positivas, cd, cero, _CMP_GT_OQ);
        } else {
            x.positivas = 0xffff;
        }
        __m512 mayor;  // upper bound of dif^2
        x.cierta = x.positivas;
        if constexpr (kTipo == CribaSimple::Exacta) {
            mayor = x.menor = _mm512_mul_ps(dif, dif);
        } else {
            const __m512 D = _mm512_abs_ps(dif), e = _mm512_set1_ps(1.0f / (1 << 23));
            const __m512 q = _mm512_abs_ps(I);
            const __m512 arriba = _mm512_fmadd_ps(q, e, D), abajo = _mm512_fnmadd_ps(q, e, D);
            mayor = _mm512_mul_ps(arriba, arriba);
            x.menor = _mm512_mul_ps(abajo, abajo);
            x.cierta = _mm512_mask_cmp_ps_mask(x.positivas, abajo, cero, _CMP_GT_OQ);
        }
        if constexpr (kPlegado) {
            x.suma = _mm512_fmadd_ps(cd, bajoS1, _mm512_mul_ps(ab, bajoS2));
            x.nofalla = _mm512_mask_cmp_ps_mask(x.positivas, mayor, x.suma, _CMP_NLT_UQ);
        } else {
            x.suma = _mm512_fmadd_ps(cd, S1, _mm512_mul_ps(ab, S2));
            x.nofalla = _mm512_mask_cmp_ps_mask(x.positivas, mayor, _mm512_mul_ps(bajo, x.suma), _CMP_NLT_UQ);
        }
        return x;
    }

    // The lanes of cell i that may be candidates (candidatas: those the
    // pre-screen does not prove to fail) and those it cannot settle
    // (dudosa).
    template <CribaSimple kTipo>
    [[gnu::always_inline]] void Clasificar(const SalidaBloque& s, int i, __mmask16& candidatas,
                                           __mmask16& dudosa) const {
        const Cotas x = Acotar<kTipo>(s, i);
        // Positive lanes not proven to fail; with the others (whose sign
        // test fails) they are the candidates: nofalla is within positivas.
        candidatas = _kxnor_mask16(x.positivas, x.nofalla);
        const __mmask16 aqui = kTipo == CribaSimple::Exacta ? x.nofalla : _kand_mask16(x.nofalla, x.cierta);
        const __mmask16 pasa = _mm512_mask_cmp_ps_mask(aqui, x.menor, _mm512_mul_ps(alto, x.suma), _CMP_GE_OQ);
        dudosa = _kxor_mask16(x.nofalla, pasa);
    }

    // The conservative screen alone: the lanes of cell i not proven to
    // fail, with no second test for the unsure ones (the exact test takes
    // every lane kept).
    template <CribaSimple kTipo, bool kSignos>
    [[gnu::always_inline]] __mmask16 Conservadoras(const SalidaBloque& s, int i) const {
        const Cotas x = Acotar<kTipo, kSignos, true>(s, i);
        return _kxnor_mask16(x.positivas, x.nofalla);
    }
};

template <CribaSimple kTipo>
void CribarSimple512(const ParametrosCriba& p, const CribaSimple512& v, int celdas, SalidaBloque& s) {
    for (int i = 0; i < celdas; ++i) {
        __mmask16 candidatas, dudosa;
        v.Clasificar<kTipo>(s, i, candidatas, dudosa);
        std::uint32_t candidatos = candidatas;
        if (__builtin_expect(dudosa != 0, 0)) candidatos = CandidatosCeldaAparte(p, s, i);
        s.candidatos[i] = static_cast<std::uint16_t>(candidatos);
    }
}

// The conservative screen of cells 0..celdas - 1, restricted to the lanes
// of `validos`: true when some lane stays.
template <CribaSimple kTipo, bool kSignos>
[[gnu::always_inline]] inline bool CribarConservadora512(const CribaSimple512& v, int celdas, std::uint32_t validos,
                                                         SalidaBloque& s) {
    std::uint32_t alguna = 0;
    for (int i = 0; i < celdas; ++i) {
        const std::uint32_t m = v.Conservadoras<kTipo, kSignos>(s, i) & validos;
        s.candidatos[i] = static_cast<std::uint16_t>(m);
        alguna |= m;
    }
    return alguna != 0;
}

}  // namespace
}  // namespace trvx
