#pragma once
// The rows of the 512-bit block kernel that are derived instead of counted:
// a pair scan's last row from the lanes' carriers, a triple scan's last row
// under each group of its first variable from that variable's cells. Part
// of escaneo/nucleos/NucleoBloque512.h, included by it after the counting
// steps it builds on (Acumuladores, LeerPlanos, SumarFila, AcumularTramo).
#include <immintrin.h>

namespace trvx {
namespace {

// The row whose cells DerivarFila512 can give without counting: the last
// row that holds an individual, when the table has 3 planes and the
// individuals in no prefix row are listed; -1 otherwise.
inline int FilaDerivable(const LadoBloque& lado, int R) {
    if (lado.planos != 3 || lado.ausentes < 0 || !lado.totales) return -1;
    for (int p = R - 1; p >= 0; --p)
        if ((lado.ocupadas[p / 3] >> (p % 3)) & 1) return p;
    return -1;
}

// Cells of row d and the missing counts from the other rows' cells. With 3
// planes every individual is in exactly one plane of each variable or has
// code 0, so the rows of the prefix split the individuals with no code 0 in
// it, and for each group g of the lane's variable
//   sum over rows p of cell (p, g) = carriers of g - listed carriers of g,
// the listed ones being the individuals in no row. The missing count is the
// individuals less the sum of all cells.
struct SumasGrupos {
    __m512i s0, s1, s2;  // per group: sum over the rows of its cells
};

inline SumasGrupos SumarGrupos(const LadoBloque& lado, std::int32_t* nul) {
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const __m512i uno = _mm512_set1_epi32(1);
    SumasGrupos g{CargarVector(reinterpret_cast<const std::uint32_t*>(lado.totales)),
                  CargarVector(reinterpret_cast<const std::uint32_t*>(lado.totales + kCarrilesBloque)),
                  CargarVector(reinterpret_cast<const std::uint32_t*>(lado.totales + 2 * kCarrilesBloque))};
    for (std::int32_t j = 0; j < lado.ausentes; ++j) {
        const std::uint32_t x = lado.listaAusentes[j];
        const std::uint32_t* q = lado.bloque + static_cast<std::size_t>(x / 32) * P * kCarrilesBloque;
        const __m512i bit = _mm512_set1_epi32(static_cast<int>(1u << (x % 32)));
        g.s0 = _mm512_mask_sub_epi32(g.s0, _mm512_test_epi32_mask(CargarVector(q), bit), g.s0, uno);
        g.s1 = _mm512_mask_sub_epi32(g.s1, _mm512_test_epi32_mask(CargarVector(q + 16), bit), g.s1, uno);
        g.s2 = _mm512_mask_sub_epi32(g.s2, _mm512_test_epi32_mask(CargarVector(q + 32), bit), g.s2, uno);
    }
    const __m512i suma = _mm512_add_epi32(_mm512_add_epi32(g.s0, g.s1), g.s2);
    _mm512_storeu_si512(static_cast<void*>(nul), _mm512_sub_epi32(_mm512_set1_epi32(lado.individuos), suma));
    return g;
}

inline void DerivarFila512(const LadoBloque& lado, int R, int d, std::int32_t* n, std::int32_t* nul) {
    SumasGrupos g = SumarGrupos(lado, nul);
    for (int p = 0; p < R; ++p) {
        if (p == d) continue;
        const std::int32_t* c = n + p * 3 * kCarrilesBloque;
        g.s0 = _mm512_sub_epi32(g.s0, _mm512_loadu_si512(static_cast<const void*>(c)));
        g.s1 = _mm512_sub_epi32(g.s1, _mm512_loadu_si512(static_cast<const void*>(c + kCarrilesBloque)));
        g.s2 = _mm512_sub_epi32(g.s2, _mm512_loadu_si512(static_cast<const void*>(c + 2 * kCarrilesBloque)));
    }
    std::int32_t* c = n + d * 3 * kCarrilesBloque;
    _mm512_storeu_si512(static_cast<void*>(c), g.s0);
    _mm512_storeu_si512(static_cast<void*>(c + kCarrilesBloque), g.s1);
    _mm512_storeu_si512(static_cast<void*>(c + 2 * kCarrilesBloque), g.s2);
}

// The three rows of a pair scan's prefix in one stretch, row d derived as in
// DerivarFila512 but from the sums still in registers: kOcupadas is the set
// of rows that hold an individual, d the last of them.
template <class Pop, int kOcupadas>
[[gnu::always_inline]] inline void DerivarPar512(const Acumuladores& s, const LadoBloque& lado, std::int32_t* n,
                                                 std::int32_t* nul) {
    constexpr int d = kOcupadas >= 4 ? 2 : kOcupadas >= 2 ? 1 : 0;
    constexpr int kFilas = kOcupadas & ~(1 << d);
    __m512i c[9];
    const __m512i cero = _mm512_setzero_si512();
    c[0] = kFilas & 1 ? Pop::Ensanchar(s.a0) : cero;
    c[1] = kFilas & 1 ? Pop::Ensanchar(s.a1) : cero;
    c[2] = kFilas & 1 ? Pop::Ensanchar(s.a2) : cero;
    c[3] = kFilas & 2 ? Pop::Ensanchar(s.a3) : cero;
    c[4] = kFilas & 2 ? Pop::Ensanchar(s.a4) : cero;
    c[5] = kFilas & 2 ? Pop::Ensanchar(s.a5) : cero;
    c[6] = cero;
    c[7] = cero;
    c[8] = cero;
    const SumasGrupos g = SumarGrupos(lado, nul);
    c[3 * d] = _mm512_sub_epi32(_mm512_sub_epi32(g.s0, c[0]), c[3]);
    c[3 * d + 1] = _mm512_sub_epi32(_mm512_sub_epi32(g.s1, c[1]), c[4]);
    c[3 * d + 2] = _mm512_sub_epi32(_mm512_sub_epi32(g.s2, c[2]), c[5]);
    for (int i = 0; i < 9; ++i) _mm512_storeu_si512(static_cast<void*>(n + i * kCarrilesBloque), c[i]);
}

template <class Pop, int kOcupadas>
[[gnu::always_inline]] inline void ContarPar512(const LadoBloque& lado, std::int32_t* n, std::int32_t* nul) {
    constexpr int d = kOcupadas >= 4 ? 2 : kOcupadas >= 2 ? 1 : 0;
    Acumuladores s;
    AcumularTramo<Pop, false, (kOcupadas & ~(1 << d))>(lado, 0, 0, lado.palabras, s);
    DerivarPar512<Pop, kOcupadas>(s, lado, n, nul);
}

// Two pair prefixes against the same block whose three rows all hold an
// individual, rows 0 and 1 of both counted in one pass over the words (the
// planes of a word are read once for both), row 2 of each derived as in
// ContarPar512.
template <class Pop>
void ContarDosParDerivados512(const LadoBloque& x, const LadoBloque& y, std::int32_t* nx, std::int32_t* ny,
                              std::int32_t* nulx, std::int32_t* nuly) {
    Acumuladores s, t;
    for (std::size_t i = 0; i < x.palabras; ++i) {
        const PlanosPalabra q = LeerPlanos<Pop>(x.bloque + i * 3 * kCarrilesBloque);
        SumarFila<Pop>(s.a0, s.a1, s.a2, x, 0, i, q);
        SumarFila<Pop>(s.a3, s.a4, s.a5, x, 1, i, q);
        SumarFila<Pop>(t.a0, t.a1, t.a2, y, 0, i, q);
        SumarFila<Pop>(t.a3, t.a4, t.a5, y, 1, i, q);
        s.Barrera();
        t.Barrera();
    }
    DerivarPar512<Pop, 7>(s, x, nx, nulx);
    DerivarPar512<Pop, 7>(t, y, ny, nuly);
}

// Rows 0, 1, 3, 4, 6, 7 of a prefix of two variables (groups 1 and 2 of the
// second variable under each group of the first), all counted in one pass
// over the words, stretch by stretch; rows 2, 5, 8 are left to
// DerivarDelPadre512.
template <class Pop>
void ContarSeisDelPadre512(const LadoBloque& lado, std::int32_t* n) {
    const std::size_t P = static_cast<std::size_t>(lado.planos), W = lado.palabras;
    for (std::size_t ini = 0; ini < W || ini == 0; ini += Pop::kTramo) {
        const std::size_t fin = ini + Pop::kTramo < W ? ini + Pop::kTramo : W;
        Acumuladores s, t;
        for (std::size_t i = ini; i < fin; ++i) {
            SumarSeisFilas<Pop>(s, t, lado, {0, 1, 3}, lado, {4, 6, 7}, i,
                                LeerPlanos<Pop>(lado.bloque + i * P * kCarrilesBloque));
        }
        // Row p's three cells start at n + 3p * 16.
        const bool sumar = ini > 0;
        const __m512i c[18] = {s.a0, s.a1, s.a2, s.a3, s.a4, s.a5, s.a6, s.a7, s.a8,
                               t.a0, t.a1, t.a2, t.a3, t.a4, t.a5, t.a6, t.a7, t.a8};
        constexpr int kFila[6] = {0, 1, 3, 4, 6, 7};
        for (int f = 0; f < 6; ++f)
            for (int g = 0; g < 3; ++g)
                Acumuladores::GuardarUno<Pop>(n + (3 * kFila[f] + g) * kCarrilesBloque, c[3 * f + g], sumar);
        if (W == 0) break;
    }
}

// Rows 2, 5, 8 of a prefix of two variables from the first variable's cells
// (LadoBloque::celdasPadre): with 3 planes the second variable's groups
// split the individuals of first-variable row a that are in some plane of
// it, so for each group g of the lane's variable
//   cell (3a + 2, g) = cell (a, g) of the first variable - cell (3a, g)
//                      - cell (3a + 1, g) - listed individuals of row a in g.
// The missing count is the individuals less the sum of all cells.
inline void DerivarDelPadre512(const LadoBloque& lado, std::int32_t* n, std::int32_t* nul) {
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const auto celda = [&](int i) { return _mm512_loadu_si512(static_cast<const void*>(n + i * kCarrilesBloque)); };
    __m512i d[9];
    for (int a = 0; a < 3; ++a)
        for (int g = 0; g < 3; ++g) {
            const __m512i padre = _mm512_loadu_si512(
                static_cast<const void*>(lado.celdasPadre + (3 * a + g) * kCarrilesBloque));
            d[3 * a + g] = _mm512_sub_epi32(_mm512_sub_epi32(padre, celda(9 * a + g)), celda(9 * a + 3 + g));
        }
    const __m512i uno = _mm512_set1_epi32(1);
    // The list is by row: each row's sums stay in registers.
    std::int32_t j = 0;
    for (std::uint32_t a = 0; a < 3; ++a)
        for (; j < lado.ausentesPadre && lado.listaPadre[j] >> 30 == a; ++j) {
            const std::uint32_t x = lado.listaPadre[j] & ((1u << 30) - 1);
            const std::uint32_t* q = lado.bloque + static_cast<std::size_t>(x / 32) * P * kCarrilesBloque;
            const __m512i bit = _mm512_set1_epi32(static_cast<int>(1u << (x % 32)));
            for (std::uint32_t g = 0; g < 3; ++g) {
                __m512i& v = d[3 * a + g];
                v = _mm512_mask_sub_epi32(v, _mm512_test_epi32_mask(CargarVector(q + 16 * g), bit), v, uno);
            }
        }
    __m512i suma = _mm512_setzero_si512();
    for (int a = 0; a < 3; ++a)
        for (int g = 0; g < 3; ++g) {
            _mm512_storeu_si512(static_cast<void*>(n + (9 * a + 6 + g) * kCarrilesBloque), d[3 * a + g]);
            suma = _mm512_add_epi32(suma, _mm512_add_epi32(_mm512_add_epi32(d[3 * a + g], celda(9 * a + g)),
                                                           celda(9 * a + 3 + g)));
        }
    _mm512_storeu_si512(static_cast<void*>(nul), _mm512_sub_epi32(_mm512_set1_epi32(lado.individuos), suma));
}

}  // namespace
}  // namespace trvx
