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
#include <immintrin.h>

#include "escaneo/NucleoBloqueComun.h"

namespace trvx {
namespace {

inline __m512i CargarVector(const std::uint32_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }

// An empty barrier: the compiler keeps the value in a register and does not
// regroup the sums across it (regrouping spilled the accumulators).
#define TRVX_BARRERA(x) __asm__("" : "+v"(x))

template <class Pop, bool kFaltan>
void ContarNueve512(const LadoBloque& lado, const std::uint32_t* r, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const std::uint32_t *r0 = r, *r1 = r + W, *r2 = r + 2 * W;
    __m512i total[10];
    for (auto& t : total) t = _mm512_setzero_si512();
    for (std::size_t ini = 0; ini < W; ini += Pop::kTramo) {
        const std::size_t fin = ini + Pop::kTramo < W ? ini + Pop::kTramo : W;
        __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0, a8 = a0,
                a9 = a0;
        for (std::size_t i = ini; i < fin; ++i) {
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque;
            const __m512i x1 = CargarVector(q), x2 = CargarVector(q + 16), x3 = CargarVector(q + 32);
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
        const __m512i a[10] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
        for (int j = 0; j < 10; ++j) total[j] = _mm512_add_epi32(total[j], Pop::Ensanchar(a[j]));
    }
    for (int j = 0; j < 9; ++j) _mm512_storeu_si512(static_cast<void*>(n + j * kCarrilesBloque), total[j]);
    if constexpr (kFaltan) _mm512_storeu_si512(static_cast<void*>(faltan), total[9]);
}

template <class Pop>
void ContarLado512(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    for (int p = 0; p < R; p += 3) {
        const std::uint32_t* r = lado.filas + static_cast<std::size_t>(p) * lado.palabras;
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        if (p == 0 && lado.planos == 4)
            ContarNueve512<Pop, true>(lado, r, celdas, nul);
        else
            ContarNueve512<Pop, false>(lado, r, celdas, nullptr);
    }
    DerivarFaltantes(lado, R, n, nul);
}

template <class Pop>
void ContarBloque512(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                     SalidaBloque& s) {
    ContarLado512<Pop>(f, R, s.A, s.nulF);
    ContarLado512<Pop>(c, R, s.C, s.nulC);
    CribarCeldas(criba, 3 * R, s);
}

#undef TRVX_BARRERA

}  // namespace
}  // namespace trvx
