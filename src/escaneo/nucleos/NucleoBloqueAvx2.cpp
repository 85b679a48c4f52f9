// The block kernel with 256-bit vectors: the 16 lanes of a block in two
// halves of eight, bit counts of the bytes from a nibble table (the prefix
// rows come split in nibbles, the planes' high nibbles are shifted once for
// the three rows), added up in bytes for up to 31 words, then widened to
// 32-bit lane sums. A pair scan's prefix has its last row derived from the
// lanes' carriers instead of counted, a triple scan's its last row under
// each group of the first variable from that variable's cells, where the
// tables allow it.
#include <cstddef>
#include <cstdint>

#include "escaneo/nucleos/NucleoBloque.h"

#if defined(__x86_64__)

#pragma GCC target("avx2")
#include <immintrin.h>

#include "escaneo/nucleos/NucleoBloqueComun.h"
#include "escaneo/nucleos/NucleoBloqueCribaAvx2.h"

namespace trvx {

namespace {

inline __m256i ContarBytes(__m256i x) {
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i bajo = _mm256_and_si256(x, nibble);
    const __m256i alto = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    return _mm256_add_epi8(_mm256_shuffle_epi8(tabla, bajo), _mm256_shuffle_epi8(tabla, alto));
}

inline __m256i Ensanchar(__m256i a) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(a, _mm256_set1_epi8(1)), _mm256_set1_epi16(1));
}

inline __m256i Cargar(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// One cell's word from the row's nibbles (broadcast from bajo, alto) and the
// plane's vector x with its high nibbles z.
inline __m256i Celda(__m256i a, const std::uint32_t* bajo, const std::uint32_t* alto, __m256i x, __m256i z) {
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i lo = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(*bajo)), x);
    const __m256i hi = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(*alto)), z);
    return _mm256_add_epi8(a, _mm256_add_epi8(_mm256_shuffle_epi8(tabla, lo), _mm256_shuffle_epi8(tabla, hi)));
}

struct Acumuladores {
    __m256i a0, a1, a2, a3, a4, a5, a6, a7, a8, a9;
    Acumuladores() { a0 = a1 = a2 = a3 = a4 = a5 = a6 = a7 = a8 = a9 = _mm256_setzero_si256(); }
    // Plane g's vector x against the three rows (nibble rows m, W words each)
    // at word i: cells g, 3 + g, 6 + g; only the rows of kFilas (bit f: row
    // f), the others' cells stay as they are.
    template <int kFilas>
    void Plano(__m256i x, const std::uint32_t* m, std::size_t W, std::size_t i, __m256i& c0, __m256i& c1,
               __m256i& c2) {
        const __m256i z = _mm256_srli_epi16(x, 4);
        if constexpr ((kFilas & 1) != 0) c0 = Celda(c0, m + i, m + W + i, x, z);
        if constexpr ((kFilas & 2) != 0) c1 = Celda(c1, m + 2 * W + i, m + 3 * W + i, x, z);
        if constexpr ((kFilas & 4) != 0) c2 = Celda(c2, m + 4 * W + i, m + 5 * W + i, x, z);
    }
    void Guardar(std::int32_t* d, __m256i a, bool sumar) const {
        __m256i x = Ensanchar(a);
        if (sumar) x = _mm256_add_epi32(x, Cargar(reinterpret_cast<const std::uint32_t*>(d)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), x);
    }
};

// Nine cells of rows p0..p0+2 (and the missing count when `faltan`) of lanes
// 8h .. 8h + 7; the cells of a row not in kFilas are 0. The cells of a row
// not in kGuardadas are not written (the caller derives them).
template <bool kFaltan, int kFilas = 7, int kGuardadas = 7>
void ContarMitad(const LadoBloque& lado, int p0, int h, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    const std::uint32_t* m = lado.nibbles + static_cast<std::size_t>(2 * p0) * W;
    for (std::size_t ini = 0; ini < W; ini += 31) {
        const std::size_t fin = ini + 31 < W ? ini + 31 : W;
        Acumuladores s;
        for (std::size_t i = ini; i < fin; ++i) {
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque + 8 * h;
            s.Plano<kFilas>(Cargar(q), m, W, i, s.a0, s.a3, s.a6);
            s.Plano<kFilas>(Cargar(q + kCarrilesBloque), m, W, i, s.a1, s.a4, s.a7);
            s.Plano<kFilas>(Cargar(q + 2 * kCarrilesBloque), m, W, i, s.a2, s.a5, s.a8);
            if constexpr (kFaltan) {
                const __m256i o = _mm256_set1_epi32(static_cast<int>(lado.faltan[i]));
                s.a9 = _mm256_add_epi8(s.a9, ContarBytes(_mm256_or_si256(o, Cargar(q + 3 * kCarrilesBloque))));
            }
        }
        const bool sumar = ini > 0;
        const __m256i a[9] = {s.a0, s.a1, s.a2, s.a3, s.a4, s.a5, s.a6, s.a7, s.a8};
        for (int j = 0; j < 9; ++j)
            if ((kGuardadas >> (j / 3)) & 1) s.Guardar(n + j * kCarrilesBloque + 8 * h, a[j], sumar);
        if constexpr (kFaltan) s.Guardar(faltan + 8 * h, s.a9, sumar);
    }
    if (W == 0) {
        for (int j = 0; j < 9; ++j)
            for (int l = 0; l < 8; ++l) n[j * kCarrilesBloque + 8 * h + l] = 0;
        if constexpr (kFaltan)
            for (int l = 0; l < 8; ++l) faltan[8 * h + l] = 0;
    }
}

// A pair scan's prefix (3 rows, 3 planes, the individuals in no row listed):
// the rows that hold an individual but the last are counted, the last is
// derived. With 3 planes every individual is in one plane of the lane's
// variable or has code 0, and the rows split those with no code 0 in the
// prefix, so for each group g
//   sum over rows p of cell (p, g) = carriers of g - listed carriers of g;
// the missing count is the individuals less the sum of all cells.
template <int kOcupadas>
void ContarParAvx2(const LadoBloque& lado, std::int32_t* n, std::int32_t* nul) {
    constexpr int d = kOcupadas >= 4 ? 2 : kOcupadas >= 2 ? 1 : 0;
    constexpr int kFilas = kOcupadas & ~(1 << d);
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    // Both halves' carriers less the listed ones, in one pass over the list.
    __m256i grupos[2][3];
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 3; ++j)
            grupos[h][j] = Cargar(reinterpret_cast<const std::uint32_t*>(lado.totales + j * kCarrilesBloque + 8 * h));
    for (std::int32_t a = 0; a < lado.ausentes; ++a) {
        const std::uint32_t x = lado.listaAusentes[a];
        const std::uint32_t* q = lado.bloque + static_cast<std::size_t>(x / 32) * P * kCarrilesBloque;
        const __m256i bit = _mm256_set1_epi32(static_cast<int>(1u << (x % 32)));
        // lanes holding the bit: -1, so adding subtracts one
        for (int h = 0; h < 2; ++h)
            for (int j = 0; j < 3; ++j)
                grupos[h][j] = _mm256_add_epi32(
                    grupos[h][j],
                    _mm256_cmpeq_epi32(_mm256_and_si256(Cargar(q + j * kCarrilesBloque + 8 * h), bit), bit));
    }
    for (int h = 0; h < 2; ++h) {
        ContarMitad<false, kFilas, 7 & ~(1 << d)>(lado, 0, h, n, nullptr);
        const auto celda = [&](int i) {
            return Cargar(reinterpret_cast<const std::uint32_t*>(n + i * kCarrilesBloque + 8 * h));
        };
        __m256i* g = grupos[h];
        __m256i suma = _mm256_setzero_si256();
        for (int j = 0; j < 3; ++j) {
            for (int p = 0; p < 3; ++p)
                if (p != d) g[j] = _mm256_sub_epi32(g[j], celda(3 * p + j));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + (3 * d + j) * kCarrilesBloque + 8 * h), g[j]);
            for (int p = 0; p < 3; ++p) suma = _mm256_add_epi32(suma, celda(3 * p + j));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(nul + 8 * h),
                            _mm256_sub_epi32(_mm256_set1_epi32(lado.individuos), suma));
    }
}

// A triple scan's prefix with its first variable's cells (LadoBloque::
// celdasPadre): rows 3a and 3a + 1 counted, row 3a + 2 derived, for each
// group g of the lane's variable, as
//   cell (3a + 2, g) = cell (a, g) of the first variable - cell (3a, g)
//                      - cell (3a + 1, g) - listed individuals of row a in g
// (the second variable's groups split the individuals of first-variable row
// a that are in some plane of it); the missing count is the individuals
// less the sum of all cells.
void ContarTripleAvx2(const LadoBloque& lado, std::int32_t* n, std::int32_t* nul) {
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    for (int h = 0; h < 2; ++h) {
        for (int a = 0; a < 3; ++a) ContarMitad<false, 3, 3>(lado, 3 * a, h, n + 9 * a * kCarrilesBloque, nullptr);
        const auto celda = [&](const std::int32_t* c, int i) {
            return Cargar(reinterpret_cast<const std::uint32_t*>(c + i * kCarrilesBloque + 8 * h));
        };
        __m256i d[9];
        for (int a = 0; a < 3; ++a)
            for (int g = 0; g < 3; ++g)
                d[3 * a + g] = _mm256_sub_epi32(
                    _mm256_sub_epi32(celda(lado.celdasPadre, 3 * a + g), celda(n, 9 * a + g)), celda(n, 9 * a + 3 + g));
        // The list is by row: each row's sums stay in registers.
        std::int32_t j = 0;
        for (std::uint32_t a = 0; a < 3; ++a)
            for (; j < lado.ausentesPadre && lado.listaPadre[j] >> 30 == a; ++j) {
                const std::uint32_t x = lado.listaPadre[j] & ((1u << 30) - 1);
                const std::uint32_t* q = lado.bloque + static_cast<std::size_t>(x / 32) * P * kCarrilesBloque + 8 * h;
                const __m256i bit = _mm256_set1_epi32(static_cast<int>(1u << (x % 32)));
                // lanes holding the bit: -1, so adding subtracts one
                for (std::uint32_t g = 0; g < 3; ++g)
                    d[3 * a + g] = _mm256_add_epi32(
                        d[3 * a + g], _mm256_cmpeq_epi32(_mm256_and_si256(Cargar(q + g * kCarrilesBloque), bit), bit));
            }
        __m256i suma = _mm256_setzero_si256();
        for (int a = 0; a < 3; ++a)
            for (int g = 0; g < 3; ++g) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + (9 * a + 6 + g) * kCarrilesBloque + 8 * h),
                                    d[3 * a + g]);
                const __m256i contadas = _mm256_add_epi32(celda(n, 9 * a + g), celda(n, 9 * a + 3 + g));
                suma = _mm256_add_epi32(suma, _mm256_add_epi32(d[3 * a + g], contadas));
            }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(nul + 8 * h),
                            _mm256_sub_epi32(_mm256_set1_epi32(lado.individuos), suma));
    }
}

void ContarLadoAvx2(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    if (R == 9 && lado.planos == 3 && lado.celdasPadre && lado.ausentesPadre >= 0) {
        ContarTripleAvx2(lado, n, nul);
        return;
    }
    if (R == 3 && lado.planos == 3 && lado.ausentes >= 0 && lado.totales) {
        switch (lado.ocupadas[0]) {
            case 7: ContarParAvx2<7>(lado, n, nul); return;
            case 3: ContarParAvx2<3>(lado, n, nul); return;
            case 5: ContarParAvx2<5>(lado, n, nul); return;
            case 6: ContarParAvx2<6>(lado, n, nul); return;
            case 1: ContarParAvx2<1>(lado, n, nul); return;
            case 2: ContarParAvx2<2>(lado, n, nul); return;
            case 4: ContarParAvx2<4>(lado, n, nul); return;
            default: break;  // no row holds an individual: counted below
        }
    }
    for (int p = 0; p < R; p += 3) {
        std::int32_t* celdas = n + p * 3 * kCarrilesBloque;
        for (int h = 0; h < 2; ++h) {
            if (p == 0 && lado.planos == 4)
                ContarMitad<true>(lado, p, h, celdas, nul);
            else
                ContarMitad<false>(lado, p, h, celdas, nullptr);
        }
    }
    DerivarFaltantes(lado, R, n, nul);
}

}  // namespace

void ContarBloqueAvx2(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                      SalidaBloque& s) {
    ContarLadoAvx2(f, R, s.A, s.nulF);
    ContarLadoAvx2(c, R, s.C, s.nulC);
    CribarCeldasAvx2(criba, 3 * R, s);
}

void CribarBloqueAvx2(const ParametrosCriba& criba, int celdas, SalidaBloque& s) {
    CribarCeldasAvx2(criba, celdas, s);
}

}  // namespace trvx

#endif
