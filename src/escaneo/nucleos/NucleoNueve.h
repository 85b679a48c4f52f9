#pragma once
// The hot count of the pair and larger scans: for three consecutive rows r,
// r + w, r + 2w of a prefix (w words each) and a last variable with planes
// q0..q3, the nine carrier counts popcount(row & q_g) (row by row, g = 1, 2,
// 3) and the missing count popcount(o | q0). The rows and planes follow the
// conventions of datos/TablaGenotipos.h (zero padding past the last
// individual).
//
// Two versions give the same counts: a scalar one for every x86-64-v2
// processor, and one with 256-bit vectors (nibble-table popcount) where the
// processor has AVX2 and the rows are long enough; ElegirNucleoNueve()
// decides at run time.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace trvx {

struct PlanosVariable {
    const std::uint64_t* q[4];  // planes of codes 0..3
};

using NucleoNueve = std::int32_t (*)(const std::uint64_t* r, const std::uint64_t* o, const PlanosVariable& v,
                                     std::size_t w, std::int32_t n[9]);

// Returns the missing count and fills n. Inline: for short rows the call
// itself would cost more than the count.
inline std::int32_t ContarNueveEscalar(const std::uint64_t* r, const std::uint64_t* o, const PlanosVariable& v,
                                std::size_t w, std::int32_t n[9]) {
    const std::uint64_t *q0 = v.q[0], *q1 = v.q[1], *q2 = v.q[2], *q3 = v.q[3];
    const std::uint64_t *r0 = r, *r1 = r + w, *r2 = r + 2 * w;
    std::int32_t c[9] = {};
    std::int32_t faltan = 0;
    // Two passes (rows 0 and 1 with the missing count, then row 2) keep the
    // counters and operands of a pass in registers.
    for (std::size_t i = 0; i < w; ++i) {
        const std::uint64_t x1 = q1[i], x2 = q2[i], x3 = q3[i];
        const std::uint64_t y0 = r0[i], y1 = r1[i];
        c[0] += std::popcount(y0 & x1);
        c[1] += std::popcount(y0 & x2);
        c[2] += std::popcount(y0 & x3);
        c[3] += std::popcount(y1 & x1);
        c[4] += std::popcount(y1 & x2);
        c[5] += std::popcount(y1 & x3);
        faltan += std::popcount(o[i] | q0[i]);
    }
    for (std::size_t i = 0; i < w; ++i) {
        const std::uint64_t y2 = r2[i];
        c[6] += std::popcount(y2 & q1[i]);
        c[7] += std::popcount(y2 & q2[i]);
        c[8] += std::popcount(y2 & q3[i]);
    }
    for (int g = 0; g < 9; ++g) n[g] = c[g];
    return faltan;
}

// Same counts with 256-bit vectors; only call where the processor has AVX2.
std::int32_t ContarNueveAvx2(const std::uint64_t* r, const std::uint64_t* o, const PlanosVariable& v,
                             std::size_t w, std::int32_t n[9]);

// The vector version where it is faster for rows of w words on this
// processor (measured: from two vectors per row on), else nullptr: use the
// inline scalar count.
NucleoNueve ElegirNucleoNueve(std::size_t w);

}  // namespace trvx
