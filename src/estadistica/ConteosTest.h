#pragma once
// The count types of the Z test: a combination's variables and their
// genotype groups, and the counts and statistics of one test as the
// intermediate records print them.
#include <array>
#include <cstdint>

namespace trvx {

template <int K>
using Variables = std::array<std::int32_t, K>;
template <int K>
using Grupos = std::array<std::int32_t, K>;

// Counts and statistics of one Z test, as an intermediate record prints them.
// T1 and T2 are the totals of the two groups tested (used for the odds ratio).
struct ConteosTest {
    double A = 0, NulF = 0, C = 0, NulC = 0;
    double Z = 0, Z2 = 0;
    double T1 = 0, T2 = 0, k = 0;
};

}  // namespace trvx
