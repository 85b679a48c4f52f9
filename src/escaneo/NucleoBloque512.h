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
#include "escaneo/NucleoBloqueCriba512.h"

namespace trvx {
namespace {

inline __m512i CargarVector(const std::uint32_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }

// An empty barrier: the compiler keeps the value in a register and does not
// regroup the sums across it (regrouping spilled the accumulators).
#define TRVX_BARRERA(x) __asm__("" : "+v"(x))

// The three cells of one row's word (plane vectors x1..x3) from the low and
// high nibbles of the row's word (bajo[i], alto[i]) and of the planes' (x
// unmasked, z shifted right by 4): the row is already masked.
template <class Pop>
[[gnu::always_inline]] inline void FilaNibbles(__m512i& c1, __m512i& c2, __m512i& c3, std::uint32_t bajo,
                                               std::uint32_t alto, __m512i x1, __m512i x2, __m512i x3, __m512i z1,
                                               __m512i z2, __m512i z3) {
    const __m512i lo = _mm512_set1_epi32(static_cast<int>(bajo)), hi = _mm512_set1_epi32(static_cast<int>(alto));
    c1 = Pop::Sumar(c1, Pop::ContarNibbles(_mm512_and_si512(lo, x1), _mm512_and_si512(hi, z1)));
    c2 = Pop::Sumar(c2, Pop::ContarNibbles(_mm512_and_si512(lo, x2), _mm512_and_si512(hi, z2)));
    c3 = Pop::Sumar(c3, Pop::ContarNibbles(_mm512_and_si512(lo, x3), _mm512_and_si512(hi, z3)));
}

// The same from the row's whole word.
template <class Pop>
[[gnu::always_inline]] inline void FilaEntera(__m512i& c1, __m512i& c2, __m512i& c3, std::uint32_t fila, __m512i x1,
                                              __m512i x2, __m512i x3) {
    const __m512i y = _mm512_set1_epi32(static_cast<int>(fila));
    c1 = Pop::Sumar(c1, Pop::Contar(_mm512_and_si512(y, x1)));
    c2 = Pop::Sumar(c2, Pop::Contar(_mm512_and_si512(y, x2)));
    c3 = Pop::Sumar(c3, Pop::Contar(_mm512_and_si512(y, x3)));
}

// The ten accumulators of a stretch of words: nine cells and the missing count.
struct Acumuladores {
    __m512i a0, a1, a2, a3, a4, a5, a6, a7, a8, a9;
    Acumuladores() { a0 = a1 = a2 = a3 = a4 = a5 = a6 = a7 = a8 = a9 = _mm512_setzero_si512(); }
    [[gnu::always_inline]] void Barrera() {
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
    // Stores the lane sums at n (and faltan), or adds them when `sumar`.
    template <class Pop, bool kFaltan>
    [[gnu::always_inline]] void Guardar(std::int32_t* n, std::int32_t* faltan, bool sumar) const {
        GuardarUno<Pop>(n, a0, sumar);
        GuardarUno<Pop>(n + 16, a1, sumar);
        GuardarUno<Pop>(n + 32, a2, sumar);
        GuardarUno<Pop>(n + 48, a3, sumar);
        GuardarUno<Pop>(n + 64, a4, sumar);
        GuardarUno<Pop>(n + 80, a5, sumar);
        GuardarUno<Pop>(n + 96, a6, sumar);
        GuardarUno<Pop>(n + 112, a7, sumar);
        GuardarUno<Pop>(n + 128, a8, sumar);
        if constexpr (kFaltan) GuardarUno<Pop>(faltan, a9, sumar);
    }
    template <class Pop>
    [[gnu::always_inline]] static void GuardarUno(std::int32_t* d, __m512i a, bool sumar) {
        __m512i x = Pop::Ensanchar(a);
        if (sumar) x = _mm512_add_epi32(x, _mm512_loadu_si512(static_cast<const void*>(d)));
        _mm512_storeu_si512(static_cast<void*>(d), x);
    }
};

// Rows p0, p0 + 1, p0 + 2; bit f of kFilas is set when row p0 + f holds an
// individual (the cells of an empty row are 0 and are not counted).
template <class Pop, bool kFaltan, int kFilas>
void ContarNueve512(const LadoBloque& lado, int p0, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const std::uint32_t* r = lado.filas + static_cast<std::size_t>(p0) * W;
    // Nibble rows: low and high halves of each row, one after the other.
    const std::uint32_t* m = lado.nibbles + static_cast<std::size_t>(2 * p0) * W;
    for (std::size_t ini = 0; ini < W; ini += Pop::kTramo) {
        const std::size_t fin = ini + Pop::kTramo < W ? ini + Pop::kTramo : W;
        Acumuladores s;
        for (std::size_t i = ini; i < fin; ++i) {
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque;
            const __m512i x1 = CargarVector(q), x2 = CargarVector(q + 16), x3 = CargarVector(q + 32);
            if constexpr (Pop::kNibbles) {
                // The planes' high nibbles, shifted once for the three rows.
                const __m512i z1 = _mm512_srli_epi16(x1, 4), z2 = _mm512_srli_epi16(x2, 4),
                              z3 = _mm512_srli_epi16(x3, 4);
                if constexpr (kFilas & 1) FilaNibbles<Pop>(s.a0, s.a1, s.a2, m[i], m[W + i], x1, x2, x3, z1, z2, z3);
                if constexpr (kFilas & 2)
                    FilaNibbles<Pop>(s.a3, s.a4, s.a5, m[2 * W + i], m[3 * W + i], x1, x2, x3, z1, z2, z3);
                if constexpr (kFilas & 4)
                    FilaNibbles<Pop>(s.a6, s.a7, s.a8, m[4 * W + i], m[5 * W + i], x1, x2, x3, z1, z2, z3);
            } else {
                if constexpr (kFilas & 1) FilaEntera<Pop>(s.a0, s.a1, s.a2, r[i], x1, x2, x3);
                if constexpr (kFilas & 2) FilaEntera<Pop>(s.a3, s.a4, s.a5, r[W + i], x1, x2, x3);
                if constexpr (kFilas & 4) FilaEntera<Pop>(s.a6, s.a7, s.a8, r[2 * W + i], x1, x2, x3);
            }
            if constexpr (kFaltan) {
                const __m512i o = _mm512_set1_epi32(static_cast<int>(lado.faltan[i]));
                s.a9 = Pop::Sumar(s.a9, Pop::Contar(_mm512_or_si512(o, CargarVector(q + 48))));
            }
            s.Barrera();
        }
        // The first stretch stores its sums, later ones add to them.
        s.Guardar<Pop, kFaltan>(n, faltan, ini > 0);
    }
    if (W == 0) {
        for (int j = 0; j < 9 * kCarrilesBloque; ++j) n[j] = 0;
        if constexpr (kFaltan)
            for (int l = 0; l < kCarrilesBloque; ++l) faltan[l] = 0;
    }
}

// The screen on 512-bit vectors: the single-precision pre-screen where its
// preconditions hold, otherwise CribarCeldas's expressions on eight lanes
// of doubles at a time (escaneo/NucleoBloqueCriba512.h).
inline void CribarCeldas512(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util) {
        CribarCeldas(p, celdas, s);
        return;
    }
    if (p.simple != CribaSimple::Ninguna) {
        const CribaSimple512 v(p, s);
        if (v.dentro) {
            if (p.simple == CribaSimple::Exacta)
                CribarSimple512<CribaSimple::Exacta>(p, v, celdas, s);
            else
                CribarSimple512<CribaSimple::Acotada>(p, v, celdas, s);
            return;
        }
    }
    ConstantesCriba q;
    PrepararCriba(p, s, q);
    const CribaDoble512 v(q);
    for (int i = 0; i < celdas; ++i) {
        const std::uint32_t mascara = ~v.Fallan(s, i);
        s.candidatos[i] = static_cast<std::uint16_t>(mascara);
    }
}

template <class Pop>
void ContarLado512(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    using Nueve = void (*)(const LadoBloque&, int, std::int32_t*, std::int32_t*);
    static constexpr Nueve kSinFaltan[8] = {
        &ContarNueve512<Pop, false, 0>, &ContarNueve512<Pop, false, 1>, &ContarNueve512<Pop, false, 2>,
        &ContarNueve512<Pop, false, 3>, &ContarNueve512<Pop, false, 4>, &ContarNueve512<Pop, false, 5>,
        &ContarNueve512<Pop, false, 6>, &ContarNueve512<Pop, false, 7>};
    for (int p = 0; p < R; p += 3) {
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        if (p == 0 && lado.planos == 4)
            ContarNueve512<Pop, true, 7>(lado, p, celdas, nul);
        else
            kSinFaltan[lado.ocupadas[p / 3]](lado, p, celdas, nullptr);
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
