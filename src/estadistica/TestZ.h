#pragma once
// Stratified odds-ratio Z test (Woolf): the Z of the natural logarithm of the
// odds ratio of a two-by-two table of carriers and non-carriers in two groups
// of individuals of one study, with the correction k added to every cell.
// Missing individuals (NulF, NulC) are left out of the non-carrier cells.
// A zero or negative cell gives an infinite or NaN result, returned as is.
namespace trvx {

// Argument order: the two totals, the two carrier counts, the correction,
// the two missing counts.
inline double AplicarTestZ(double T1, double T2, double A, double C, double k, double NulF, double NulC);

}  // namespace trvx

#include <cmath>

namespace trvx {

inline double AplicarTestZ(double T1, double T2, double A, double C, double k, double NulF, double NulC) {
    const double B = T1 - A - NulF;
    const double D = T2 - C - NulC;
    const double OR = ((A + k) * (D + k)) / ((C + k) * (B + k));
    const double L = std::log(OR);
    const double SE = std::sqrt(1 / (A + k) + 1 / (B + k) + 1 / (C + k) + 1 / (D + k));
    return L / SE;
}

// The odds ratio that the intermediate records and the post-hoc report print:
// the same expression whose logarithm the test takes.
inline double OddsRatio(double T1, double T2, double A, double C, double k, double NulF, double NulC) {
    return ((A + k) * ((T2 - C - NulC) + k)) / ((C + k) * ((T1 - A - NulF) + k));
}

}  // namespace trvx
