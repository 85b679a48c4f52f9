#pragma once
// Decision of the Z test against a threshold, with a cheap screen that
// proves most failures without the logarithm.
//
// For fixed totals T1, T2, correction k and threshold u, the verdict of the
// test depends only on the counts (A, NulF, C, NulC). A test the screen does
// not settle is decided by computing Z exactly as AplicarTestZ does, so the
// verdict is always the one that computing Z gives.
//
// (A table of decisions per (NulF, NulC) was tried and measured: past the
// screen few tests remain, and the table's memory cost more than it saved,
// in every worker.)
#include <cstdint>

#include "escaneo/nucleos/NucleoBloque.h"
#include "estadistica/TestZ.h"

namespace trvx {

// Pasa: Z2 >= u. Falla: u > Z2. Ninguno: neither holds (Z is NaN).
enum class Veredicto : std::uint8_t { Pasa = 1, Falla = 2, Ninguno = 3 };

inline Veredicto Clasificar(double Z2, double umbral) {
    if (Z2 >= umbral) return Veredicto::Pasa;
    if (umbral > Z2) return Veredicto::Falla;
    return Veredicto::Ninguno;
}

class CriterioZ {
public:
    CriterioZ(double T1, double T2, double k, double umbral);
    bool Coincide(double T1, double T2, double k, double umbral) const;

    Veredicto Decidir(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) const {
        if (FallaSegura(A, NulF, C, NulC)) return Veredicto::Falla;
        return Calcular(A, NulF, C, NulC);
    }

    Veredicto Calcular(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) const {
        const double Z = AplicarTestZ(T1_, T2_, A, C, k_, NulF, NulC);
        return Clasificar(Z * Z, umbral_);
    }

    // Screens n tests that share (NulF, NulC): quizas[i] is 0 when test i
    // certainly fails (FallaSegura), 1 when it must be computed. Written
    // without branches so that it runs on vectors; a wider instruction set is
    // chosen at run time where the processor has it.
    void CribarLote(const std::int32_t* A, const std::int32_t* C, int n, std::int32_t NulF, std::int32_t NulC,
                    std::int64_t* quizas) const;

    // True only when the test certainly fails (u > Z2, Z not NaN), proven
    // without the logarithm. With the cells a = A + k, b = B + k, c = C + k,
    // d = D + k all positive, OR = ad / bc, and |ln x| <= |x - 1| / sqrt(x)
    // for every x > 0 gives
    //   Z2 = ln(OR)^2 / SE^2 <= (ad - bc)^2 / (ad bc SE^2)
    //      = (ad - bc)^2 / (bcd + acd + abd + abc)
    //      = (ad - bc)^2 / (cd (a + b) + ab (c + d)).
    // The threshold is shrunk by a relative margin far above the rounding of
    // both this bound and of the computed Z, so that the computed Z2 is below
    // u whenever this holds; thresholds too small for that margin are never
    // screened.
    [[gnu::always_inline]] bool FallaSegura(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) const {
        if (!cribaUtil_) return false;
        const double a = A + k_, c = C + k_;
        const double b = (T1_ - A - NulF) + k_, d = (T2_ - C - NulC) + k_;
        if (!(a > 0 && b > 0 && c > 0 && d > 0)) return false;
        const double ad = a * d, bc = b * c;
        const double dif = ad - bc;
        const double suma = c * d * (a + b) + a * b * (c + d);
        return dif * dif < umbralCriba_ * suma;
    }

    // The constants of FallaSegura, for the block kernels' screen.
    ParametrosCriba Criba() const { return PrepararParametrosCriba(cribaUtil_, T1_, T2_, k_, umbralCriba_); }

private:
    bool cribaUtil_ = false;
    double umbralCriba_ = 0;
    double T1_, T2_, k_, umbral_;
};

}  // namespace trvx
