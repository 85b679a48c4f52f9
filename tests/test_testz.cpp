// Reference values of the stratified odds-ratio Z test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "estadistica/TestZ.h"

namespace {

std::string G(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

struct CasoZ {
    double T1, T2, A, C, k, NulF, NulC;
    const char* z;   // "%g" of Z
    const char* z2;  // "%g" of Z * Z, or nullptr
};

TEST(AplicarTestZ, ReferenceTables) {
    const CasoZ casos[] = {
        {30, 32, 10, 5, 0, 0, 2, "1.46724", "2.15279"},
        {32, 30, 5, 10, 0, 2, 0, "-1.46724", "2.15279"},  // groups exchanged: only the sign changes
        {30, 32, 10, 5, 0.5, 0, 2, "1.43146", nullptr},
        {100, 100, 0, 3, 0.5, 0, 0, "-1.3014", nullptr},
    };
    for (const auto& c : casos) {
        const double z = trvx::AplicarTestZ(c.T1, c.T2, c.A, c.C, c.k, c.NulF, c.NulC);
        EXPECT_EQ(G(z), c.z);
        if (c.z2) {
            EXPECT_EQ(G(z * z), c.z2);
        }
    }
    EXPECT_EQ(G(trvx::OddsRatio(30, 32, 10, 5, 0.5, 0, 2)), "2.37472");
}

TEST(AplicarTestZ, ZeroCellWithoutCorrectionIsNaNAndFailsEveryComparison) {
    const double z = trvx::AplicarTestZ(100, 100, 0, 3, 0, 0, 0);
    EXPECT_TRUE(std::isnan(z));
    EXPECT_EQ(G(z), "-nan");
    const double umbral = 3.84;
    EXPECT_FALSE(z * z >= umbral);
    EXPECT_FALSE(umbral > z * z);
}

TEST(AplicarTestZ, MissingIndividualsReduceOnlyTheNonCarrierCells) {
    // B = 30 - 10 - 0 = 20, D = 32 - 5 - 2 = 25 against a table without
    // missing individuals and the same cells.
    EXPECT_EQ(trvx::AplicarTestZ(30, 32, 10, 5, 0, 0, 2), trvx::AplicarTestZ(30, 30, 10, 5, 0, 0, 0));
}

}  // namespace
