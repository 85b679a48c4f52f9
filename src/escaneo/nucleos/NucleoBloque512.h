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

#include <algorithm>
#include <iterator>

#include "escaneo/nucleos/NucleoBloqueComun.h"
#include "escaneo/nucleos/NucleoBloqueCriba512.h"

namespace trvx {
namespace {

inline __m512i CargarVector(const std::uint32_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }

// An empty barrier: the compiler keeps the value in a register and does not
// regroup the sums across it (regrouping spilled the accumulators).
#define TRVX_BARRERA(x) __asm__("" : "+v"(x))

// The whole-word popcount policy: 32-bit lane counts from Cuenta::Contar
// (the bit count of every 32-bit lane), added as they are, no nibble rows.
template <class Cuenta>
struct PopPalabras {
    static constexpr std::size_t kTramo = std::size_t{1} << 40;  // 32-bit sums never overflow
    static constexpr bool kNibbles = false;
    static __m512i ContarNibbles(__m512i bajo, __m512i alto) { return Contar(_mm512_or_si512(bajo, alto)); }
    static __m512i Contar(__m512i x) { return Cuenta::Contar(x); }
    static __m512i Sumar(__m512i a, __m512i x) { return _mm512_add_epi32(a, x); }
    static __m512i Ensanchar(__m512i a) { return a; }
};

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

// The plane vectors of word i of a block (codes 1, 2, 3) and, for the
// nibble-table popcount, their high nibbles shifted once for every row.
struct PlanosPalabra {
    __m512i x1, x2, x3, z1, z2, z3;
};

template <class Pop>
[[gnu::always_inline]] inline PlanosPalabra LeerPlanos(const std::uint32_t* q) {
    PlanosPalabra x;
    x.x1 = CargarVector(q);
    x.x2 = CargarVector(q + 16);
    x.x3 = CargarVector(q + 32);
    if constexpr (Pop::kNibbles) {
        x.z1 = _mm512_srli_epi16(x.x1, 4);
        x.z2 = _mm512_srli_epi16(x.x2, 4);
        x.z3 = _mm512_srli_epi16(x.x3, 4);
    } else {
        x.z1 = x.z2 = x.z3 = _mm512_setzero_si512();
    }
    return x;
}

// Adds word i of prefix row p to its three cells: from the row's nibble
// rows (LadoBloque::nibbles) or from its whole word.
template <class Pop>
[[gnu::always_inline]] inline void SumarFila(__m512i& c1, __m512i& c2, __m512i& c3, const LadoBloque& lado, int p,
                                             std::size_t i, const PlanosPalabra& x) {
    const std::size_t W = lado.palabras, f = static_cast<std::size_t>(p);
    if constexpr (Pop::kNibbles)
        FilaNibbles<Pop>(c1, c2, c3, lado.nibbles[2 * f * W + i], lado.nibbles[(2 * f + 1) * W + i], x.x1, x.x2, x.x3,
                         x.z1, x.z2, x.z3);
    else
        FilaEntera<Pop>(c1, c2, c3, lado.filas[f * W + i], x.x1, x.x2, x.x3);
}

// Adds words ini..fin - 1 of rows p0, p0 + 1, p0 + 2 to the accumulators;
// bit f of kFilas is set when row p0 + f is counted (the cells of a row not
// counted stay as they are).
template <class Pop, bool kFaltan, int kFilas>
[[gnu::always_inline]] inline void AcumularTramo(const LadoBloque& lado, int p0, std::size_t ini, std::size_t fin,
                                                 Acumuladores& s) {
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    for (std::size_t i = ini; i < fin; ++i) {
        const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque;
        const PlanosPalabra x = LeerPlanos<Pop>(q);
        if constexpr (kFilas & 1) SumarFila<Pop>(s.a0, s.a1, s.a2, lado, p0, i, x);
        if constexpr (kFilas & 2) SumarFila<Pop>(s.a3, s.a4, s.a5, lado, p0 + 1, i, x);
        if constexpr (kFilas & 4) SumarFila<Pop>(s.a6, s.a7, s.a8, lado, p0 + 2, i, x);
        if constexpr (kFaltan) {
            const __m512i o = _mm512_set1_epi32(static_cast<int>(lado.faltan[i]));
            s.a9 = Pop::Sumar(s.a9, Pop::Contar(_mm512_or_si512(o, CargarVector(q + 48))));
        }
        s.Barrera();
    }
}

// Word i of six rows, the planes' vectors of the word in w: rows p[0..2] of
// x into the accumulators s, rows q[0..2] of y into t.
template <class Pop>
[[gnu::always_inline]] inline void SumarSeisFilas(Acumuladores& s, Acumuladores& t, const LadoBloque& x,
                                                  const int (&p)[3], const LadoBloque& y, const int (&q)[3],
                                                  std::size_t i, const PlanosPalabra& w) {
    SumarFila<Pop>(s.a0, s.a1, s.a2, x, p[0], i, w);
    SumarFila<Pop>(s.a3, s.a4, s.a5, x, p[1], i, w);
    SumarFila<Pop>(s.a6, s.a7, s.a8, x, p[2], i, w);
    SumarFila<Pop>(t.a0, t.a1, t.a2, y, q[0], i, w);
    SumarFila<Pop>(t.a3, t.a4, t.a5, y, q[1], i, w);
    SumarFila<Pop>(t.a6, t.a7, t.a8, y, q[2], i, w);
    s.Barrera();
    t.Barrera();
}

// Rows p0 .. p0 + 5, all counted, in one stretch: the planes of a word are
// read once for six rows (the accumulators of two triples of rows fit the
// registers).
template <class Pop>
void ContarSeis512(const LadoBloque& lado, int p0, std::int32_t* n) {
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    Acumuladores s, t;
    for (std::size_t i = 0; i < lado.palabras; ++i) {
        SumarSeisFilas<Pop>(s, t, lado, {p0, p0 + 1, p0 + 2}, lado, {p0 + 3, p0 + 4, p0 + 5}, i,
                            LeerPlanos<Pop>(lado.bloque + i * P * kCarrilesBloque));
    }
    s.Guardar<Pop, false>(n, nullptr, false);
    t.Guardar<Pop, false>(n + 9 * kCarrilesBloque, nullptr, false);
}

// Rows p0, p0 + 1, p0 + 2; bit f of kFilas is set when row p0 + f holds an
// individual (the cells of an empty row are 0 and are not counted).
template <class Pop, bool kFaltan, int kFilas>
[[gnu::always_inline]] inline void ContarNueve512(const LadoBloque& lado, int p0, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    for (std::size_t ini = 0; ini < W; ini += Pop::kTramo) {
        const std::size_t fin = ini + Pop::kTramo < W ? ini + Pop::kTramo : W;
        Acumuladores s;
        AcumularTramo<Pop, kFaltan, kFilas>(lado, p0, ini, fin, s);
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
// of doubles at a time (escaneo/nucleos/NucleoBloqueCriba512.h).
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

}  // namespace
}  // namespace trvx

// The rows derived instead of counted.
#include "escaneo/nucleos/NucleoBloqueDerivadas512.h"

namespace trvx {
namespace {

template <class Pop>
void ContarLado512(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    using Nueve = void (*)(const LadoBloque&, int, std::int32_t*, std::int32_t*);
    static constexpr Nueve kSinFaltan[8] = {
        &ContarNueve512<Pop, false, 0>, &ContarNueve512<Pop, false, 1>, &ContarNueve512<Pop, false, 2>,
        &ContarNueve512<Pop, false, 3>, &ContarNueve512<Pop, false, 4>, &ContarNueve512<Pop, false, 5>,
        &ContarNueve512<Pop, false, 6>, &ContarNueve512<Pop, false, 7>};
    // A pair scan's prefix in one stretch: row d is the last that holds an
    // individual (FilaDerivable).
    if (R == 3 && lado.planos == 3 && lado.ausentes >= 0 && lado.totales && lado.palabras <= Pop::kTramo) {
        switch (lado.ocupadas[0]) {
            case 7: ContarPar512<Pop, 7>(lado, n, nul); return;
            case 3: ContarPar512<Pop, 3>(lado, n, nul); return;
            case 1: ContarPar512<Pop, 1>(lado, n, nul); return;
            case 2: ContarPar512<Pop, 2>(lado, n, nul); return;
            case 4: ContarPar512<Pop, 4>(lado, n, nul); return;
            case 5: ContarPar512<Pop, 5>(lado, n, nul); return;
            case 6: ContarPar512<Pop, 6>(lado, n, nul); return;
            default: break;  // no row holds an individual: counted below
        }
    }
    if (R == 9 && lado.planos == 3 && lado.celdasPadre && lado.ausentesPadre >= 0) {
        ContarSeisDelPadre512<Pop>(lado, n);
        DerivarDelPadre512(lado, n, nul);
        return;
    }
    const int d = FilaDerivable(lado, R);
    // A triple scan's prefix with every row holding an individual, the last
    // derived: six rows in one pass, two in another.
    if (R == 9 && d == 8 && lado.ocupadas[0] == 7 && lado.ocupadas[1] == 7 && lado.palabras <= Pop::kTramo) {
        ContarSeis512<Pop>(lado, 0, n);
        ContarNueve512<Pop, false, 3>(lado, 6, n + 6 * 3 * kCarrilesBloque, nullptr);
        DerivarFila512(lado, R, d, n, nul);
        return;
    }
    for (int p = 0; p < R; p += 3) {
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        if (p == 0 && lado.planos == 4) {
            ContarNueve512<Pop, true, 7>(lado, p, celdas, nul);
            continue;
        }
        int filas = lado.ocupadas[p / 3];
        if (d >= p && d < p + 3) filas &= ~(1 << (d - p));  // row d is derived below
        switch (filas) {
            case 7: ContarNueve512<Pop, false, 7>(lado, p, celdas, nullptr); break;
            case 3: ContarNueve512<Pop, false, 3>(lado, p, celdas, nullptr); break;
            case 6: ContarNueve512<Pop, false, 6>(lado, p, celdas, nullptr); break;
            case 5: ContarNueve512<Pop, false, 5>(lado, p, celdas, nullptr); break;
            default: kSinFaltan[filas](lado, p, celdas, nullptr); break;
        }
    }
    if (d >= 0)
        DerivarFila512(lado, R, d, n, nul);
    else
        DerivarFaltantes(lado, R, n, nul);
}

template <class Pop>
void ContarBloque512(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                     SalidaBloque& s) {
    ContarLado512<Pop>(f, R, s.A, s.nulF);
    ContarLado512<Pop>(c, R, s.C, s.nulC);
    CribarCeldas512(criba, 3 * R, s);
}

// The screen of a many-prefix call (NucleoBloque.h: SalidaPrefijos): the
// conservative single-precision screen where its preconditions hold,
// otherwise FallaSegura's verdicts; candidates within `validos` only. True
// when some lane stays. `positivas`: every cell of every lane is known to
// have a, b, c, d > 0, so that the sign test is left out
// (PositivasSeguras).
inline bool CribarPrefijo512(const ParametrosCriba& p, int celdas, std::uint32_t validos, bool positivas,
                             SalidaBloque& s) {
    if (p.util && p.simple != CribaSimple::Ninguna) {
        const CribaSimple512 v(p, s);
        if (v.dentro) {
            if (p.simple == CribaSimple::Exacta)
                return positivas ? CribarConservadora512<CribaSimple::Exacta, false>(v, celdas, validos, s)
                                 : CribarConservadora512<CribaSimple::Exacta, true>(v, celdas, validos, s);
            return positivas ? CribarConservadora512<CribaSimple::Acotada, false>(v, celdas, validos, s)
                             : CribarConservadora512<CribaSimple::Acotada, true>(v, celdas, validos, s);
        }
    }
    CribarCeldas512(p, celdas, s);
    std::uint32_t alguna = 0;
    for (int i = 0; i < celdas; ++i) alguna |= s.candidatos[i] &= static_cast<std::uint16_t>(validos);
    return alguna != 0;
}

// Whether every cell of a prefix's lanes has a, b, c, d > 0 in FallaSegura
// without testing them: with 3 planes the kernels give each lane the
// missing count Nul = individuals - (sum of the lane's cells), so a cell's
// A <= individuals - Nul, and with T >= individuals b = (T - Nul - A) + k
// >= k; a = A + k >= k as A >= 0. So with k > 0 all four are positive
// (likewise c, d).
inline bool PositivasSeguras(const ParametrosCriba& p, const LadosBloque& l) {
    return p.k > 0 && l.f.planos == 3 && l.c.planos == 3 && p.T1 >= l.f.individuos && p.T2 >= l.c.individuos;
}

// Whether two pair prefixes' groups are counted together by
// ContarDosParDerivados512: whole-word counts in one stretch, 3 planes, the
// same block, and in each prefix three rows that hold an individual and the
// individuals in none listed. (Counting all nine cells of both instead
// measured slower at every size, 233 per group included: 305 against 327 M
// pairs/s in BM_Tamanos.)
template <class Pop>
bool CuentanJuntos(const LadoBloque& x, const LadoBloque& y) {
    const auto derivable = [](const LadoBloque& l) {
        return l.planos == 3 && l.ausentes >= 0 && l.totales && l.ocupadas[0] == 7;
    };
    return !Pop::kNibbles && x.palabras == y.palabras && x.bloque == y.bloque && x.palabras <= Pop::kTramo &&
           derivable(x) && derivable(y);
}

// Prefix j's counts (in o) into slot k of s, and j as its prefix.
inline void GuardarHueco(const SalidaBloque& o, int celdas, int j, int k, SalidaPrefijos& s) {
    const std::size_t n = static_cast<std::size_t>(celdas), h = static_cast<std::size_t>(k);
    std::copy(o.A, o.A + n * kCarrilesBloque, s.A + h * n * kCarrilesBloque);
    std::copy(o.C, o.C + n * kCarrilesBloque, s.C + h * n * kCarrilesBloque);
    std::copy(o.candidatos, o.candidatos + n, s.candidatos + h * n);
    std::copy(std::begin(o.nulF), std::end(o.nulF), s.nulF + h * kCarrilesBloque);
    std::copy(std::begin(o.nulC), std::end(o.nulC), s.nulC + h * kCarrilesBloque);
    s.prefijos[h] = j;
}

// The block after a call's block of last variables, asked of memory a share
// at a time while the call's prefixes run against its own block, so that it
// is in the first-level cache when its call comes. A block is read from
// memory once for every block of prefixes; waiting for it at the start of
// each call slowed a genome-scale scan by a tenth or more with every core
// busy. The table's last block has none after it: prefetching an address
// never faults.
class SiguienteBloque {
public:
    SiguienteBloque(const LadoBloque& lado, int prefijos)
        : lineas_(lado.palabras * static_cast<std::size_t>(lado.planos)),
          ini_(reinterpret_cast<std::uintptr_t>(lado.bloque) + 64 * lineas_),
          porPrefijo_(prefijos > 0 ? lineas_ / static_cast<std::size_t>(prefijos) + 1 : lineas_) {}
    // The share of `prefijos` more prefixes (a block is one 64-byte line per
    // word and plane).
    [[gnu::always_inline]] void Pedir(int prefijos) {
        for (std::size_t e = porPrefijo_ * static_cast<std::size_t>(prefijos); e > 0 && pedidas_ < lineas_;
             --e, ++pedidas_)
            _mm_prefetch(reinterpret_cast<const char*>(ini_ + 64 * pedidas_), _MM_HINT_T0);
    }

private:
    std::size_t lineas_;
    std::uintptr_t ini_;
    std::size_t porPrefijo_;
    std::size_t pedidas_ = 0;
};

template <class Pop>
void ContarPrefijos512(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                       const ParametrosCriba& criba, SalidaPrefijos& s) {
    if (n <= 0) {
        s.llenos = 0;
        return;
    }
    const int celdas = 3 * R;
    // Pair prefixes two at a time where they allow it, counted and screened
    // in buffers of their own; a prefix with a lane that stays is copied to
    // its slot.
    alignas(64) std::int32_t A[2][9 * kCarrilesBloque], C[2][9 * kCarrilesBloque];
    alignas(64) std::uint16_t candidatos[2][9];
    SalidaBloque par[2];
    for (int h = 0; h < 2; ++h) {
        par[h].A = A[h];
        par[h].C = C[h];
        par[h].candidatos = candidatos[h];
    }
    SalidaBloque o;
    int k = 0;
    SiguienteBloque siguienteF(lados[0].f, n), siguienteC(lados[0].c, n);
    for (int j = 0; j < n;) {
        if constexpr (!Pop::kNibbles) {
            if (R == 3 && j + 1 < n && (validos[j] || validos[j + 1]) &&
                CuentanJuntos<Pop>(lados[j].f, lados[j + 1].f) && CuentanJuntos<Pop>(lados[j].c, lados[j + 1].c)) {
                siguienteF.Pedir(2);
                siguienteC.Pedir(2);
                const LadosBloque &x = lados[j], &y = lados[j + 1];
                ContarDosParDerivados512<Pop>(x.f, y.f, A[0], A[1], par[0].nulF, par[1].nulF);
                ContarDosParDerivados512<Pop>(x.c, y.c, C[0], C[1], par[0].nulC, par[1].nulC);
                for (int h = 0; h < 2; ++h)
                    if (validos[j + h] &&
                        CribarPrefijo512(criba, 9, validos[j + h], PositivasSeguras(criba, lados[j + h]), par[h]))
                        GuardarHueco(par[h], 9, j + h, k++, s);
                j += 2;
                continue;
            }
        }
        siguienteF.Pedir(1);
        siguienteC.Pedir(1);
        if (validos[j]) {
            // Prefix j in slot k, which the next prefix takes again unless a
            // lane of this one stays.
            const std::size_t celdasAntes = static_cast<std::size_t>(k) * static_cast<std::size_t>(celdas);
            o.A = s.A + celdasAntes * kCarrilesBloque;
            o.C = s.C + celdasAntes * kCarrilesBloque;
            o.candidatos = s.candidatos + celdasAntes;
            ContarLado512<Pop>(lados[j].f, R, o.A, o.nulF);
            ContarLado512<Pop>(lados[j].c, R, o.C, o.nulC);
            if (CribarPrefijo512(criba, celdas, validos[j], PositivasSeguras(criba, lados[j]), o)) {
                const std::size_t l = static_cast<std::size_t>(k) * kCarrilesBloque;
                std::copy(std::begin(o.nulF), std::end(o.nulF), s.nulF + l);
                std::copy(std::begin(o.nulC), std::end(o.nulC), s.nulC + l);
                s.prefijos[k++] = j;
            }
        }
        ++j;
    }
    s.llenos = k;
}

#undef TRVX_BARRERA

}  // namespace
}  // namespace trvx
