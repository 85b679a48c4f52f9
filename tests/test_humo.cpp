/*
 * Checks one known AplicarTestZ value to within 1e-5.
 */
#include <gtest/gtest.h>

#include "escaneo/TestZ.h"

TEST(TestZ, Humo) { EXPECT_NEAR(trvx::AplicarTestZ(30, 32, 10, 5, 0, 0, 2), 1.46724, 1e-5); }
