// Work partitioning: the worked examples and edge table of the ranges.
#include <gtest/gtest.h>

#include <vector>

#include "control/LimitesProcesos.h"

namespace {

using namespace trvx;

// Checks how the variables 1..n are split over P workers. One parameterized test compares the last
// variable of each worker with a fixed table, and a second walks the ranges that RangoDe reads
// from such a table and checks that they join up. The last test checks the totals of combinations
// apart from any split.
struct CasoLimites {
    int P, n, t, e, M;
    std::vector<int> cotas;  // lngUltimaVariable of entries 1..P
};

class Limites : public ::testing::TestWithParam<CasoLimites> {};

TEST_P(Limites, CotasDeCadaTrabajador) {
    const auto& c = GetParam();
    const auto tabla = EstablecerLimitesProcesos(c.P, c.n, c.t, c.e, c.M);
    // Entry 0 exists besides the P workers, so a worker's number is its index.
    ASSERT_EQ(tabla.size(), static_cast<std::size_t>(c.P) + 1);
    std::vector<int> cotas;
    for (int k = 1; k <= c.P; ++k) {
        EXPECT_EQ(tabla[static_cast<std::size_t>(k)].intProceso, k);
        cotas.push_back(tabla[static_cast<std::size_t>(k)].lngUltimaVariable);
    }
    EXPECT_EQ(cotas, c.cotas);
}

// Entries the walk does not set take the bound before them (empty ranges).
INSTANTIATE_TEST_SUITE_P(
    Ejemplos, Limites,
    ::testing::Values(CasoLimites{3, 10, 1, 0, 0, {2, 5, 10}}, CasoLimites{3, 10, 1, 1, 0, {2, 5, 9}},
                      CasoLimites{4, 2, 1, 0, 0, {1, 2, 2, 2}},
                      CasoLimites{8, 12, 3, 0, 0, {9, 9, 9, 9, 9, 9, 9, 12}},
                      CasoLimites{4, 1, 1, 0, 0, {0, 0, 0, 1}}, CasoLimites{3, 20, -1, 0, 256, {4, 9, 20}},
                      CasoLimites{1, 7, 2, 0, 0, {7}}, CasoLimites{5, 7, 0, 0, 0, {7, 7, 7, 7, 7}},
                      CasoLimites{3, 10, 9, 0, 0, {0, 0, 10}}));

TEST(Limites, RangosSeSiguenSinSolaparseYCubrenHastaLaUltimaCota) {
    for (int P : {1, 2, 3, 5, 8, 15})
        for (int t : {1, 2, 3, 4})
            for (int n : {1, 2, 5, 17, 60}) {
                const auto tabla = EstablecerLimitesProcesos(P, n, t, 0, 0);
                int siguiente = 1;
                for (int k = 1; k <= P; ++k) {
                    const RangoTrabajador r = RangoDe(tabla, k, n);
                    // An empty range leaves siguiente alone: four workers on two variables have
                    // the bounds 1, 2, 2, 2, so the last two add nothing.
                    if (r.fin < r.ini) continue;
                    EXPECT_EQ(r.ini, siguiente) << P << " " << t << " " << n << " " << k;
                    siguiente = r.fin + 1;
                }
                EXPECT_EQ(siguiente, n + 1) << P << " " << t << " " << n;
            }
}

TEST(Limites, TotalesDeLaEstimacion) {
    // Combinations times genotype cells or models: 45 pairs of 10 by 9, then 190 pairs of 20 by
    // 256 models, then 120 triples by 27.
    EXPECT_EQ(CalcularCombinaciones(1, 10, 0), 405);
    EXPECT_EQ(CalcularCombinaciones(-1, 20, 256), 48640);
    EXPECT_EQ(CalcularCombinaciones(2, 10, 0), 120 * 27);
    EXPECT_EQ(CalcularCombinaciones(0, 10, 0), 0);
    EXPECT_EQ(factorial(5), 120);
    EXPECT_EQ(factorial(0.5), 1);
}

}  // namespace
