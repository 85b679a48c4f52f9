#pragma once
// What a row's weakest-study figure means against chance, and which way its
// effect points.
//
// With nothing associated, a study's Z2 of one genotype group follows a
// chi-square of one degree of freedom, whose upper tail is
// p(x) = erfc(sqrt(x / 2)), the two-sided p of the report's p_s. The studies
// hold different individuals, so the chance that every one of S studies
// reaches the row's weakest figure x is p(x)^S: the joint p, the yardstick of
// a scan whose test is "Z2 >= threshold in every study".
#include <cstdint>
#include <span>

namespace trvx {

// p(minZ2)^S, the product taken study by study; NaN stays NaN.
double ValorPConjunto(double minZ2, std::int32_t S);
// min(1, pConjunto * pruebas); NaN stays NaN.
double ValorPBonferroni(double pConjunto, double pruebas);

// True when every study's Z has one sign: all above 0 or all below 0. A Z of
// 0 (an odds ratio of 1) or NaN has no sign, so a row with one is never of
// the same direction.
bool MismaDireccion(std::span<const double> z);

// The same, told one study at a time.
class SignosEstudios {
public:
    void Anadir(double z) {
        if (z > 0)
            positivo_ = true;
        else if (z < 0)
            negativo_ = true;
        else
            sinSigno_ = true;  // 0 or NaN
    }
    bool Misma() const { return !sinSigno_ && positivo_ != negativo_; }

private:
    bool positivo_ = false, negativo_ = false, sinSigno_ = false;
};

}  // namespace trvx
