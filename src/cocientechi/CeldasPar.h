#pragma once
// The three-by-three genotype table of a pair of variables in one group of
// individuals, counted from the bit planes.
//
// Cell (g1, g2), g1 and g2 in 1..3, counts the individuals whose code is g1
// for the first variable and g2 for the second; `nulos` counts those with a
// code 0 in either. An individual with a code 4..9 in one variable and no 0
// in the other is counted nowhere.
#include <array>
#include <cstdint>

#include "datos/TablaGenotipos.h"

namespace trvx {

struct CeldasPar {
    // celda[3 * (g1 - 1) + (g2 - 1)]: row-major, the first variable's group
    // changing slowest.
    std::array<std::int32_t, 9> celda{};
    std::int32_t nulos = 0;

    std::int32_t Celda(int g1, int g2) const { return celda[static_cast<std::size_t>(3 * (g1 - 1) + (g2 - 1))]; }
    friend bool operator==(const CeldasPar&, const CeldasPar&) = default;
};

// Bit-plane count: popcount(Plano(j, g1) AND Plano(k, g2)) per cell and
// popcount(Plano(j, 0) OR Plano(k, 0)) for the missing.
CeldasPar ContarCeldasPar(const TablaGenotipos& t, std::int32_t j, std::int32_t k);

// The same, one individual at a time (reference for the tests).
CeldasPar ContarCeldasParEscalar(const TablaGenotipos& t, std::int32_t j, std::int32_t k);

}  // namespace trvx
