#pragma once
// Decision of the Z test against a threshold, and a lazily built table of
// decisions.
//
// For fixed totals T1, T2, correction k and threshold u, the verdict of the
// test depends only on the counts (A, NulF, C, NulC). The table keeps, per
// (NulF, NulC), the verdict of every (A, C) already met; a cell is filled by
// computing Z exactly as AplicarTestZ does, so the table gives the very
// decision that computing Z gives.
#include <cstdint>
#include <memory>
#include <vector>

#include "escaneo/TestZ.h"

namespace trvx {

// Pasa: Z2 >= u. Falla: u > Z2. Ninguno: neither holds (Z is NaN).
enum class Veredicto : std::uint8_t { Pasa = 1, Falla = 2, Ninguno = 3 };

inline Veredicto Clasificar(double Z2, double umbral) {
    if (Z2 >= umbral) return Veredicto::Pasa;
    if (umbral > Z2) return Veredicto::Falla;
    return Veredicto::Ninguno;
}

class TablaDecisionZ {
public:
    TablaDecisionZ(double T1, double T2, double k, double umbral);
    bool Coincide(double T1, double T2, double k, double umbral) const;

    Veredicto Decidir(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) {
        if (FallaSegura(A, NulF, C, NulC)) return Veredicto::Falla;
        return DecidirEnTabla(A, NulF, C, NulC);
    }

    // The verdict from the table, filling the cell on first use.
    Veredicto DecidirEnTabla(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC);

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
    //      = (ad - bc)^2 / (bcd + acd + abd + abc).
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
        const double suma = b * c * d + a * c * d + a * b * d + a * b * c;
        return dif * dif < umbralCriba_ * suma;
    }

private:
    void Reservar(std::size_t t);
    bool cribaUtil_ = false;
    double umbralCriba_ = 0;
    double T1_, T2_, k_, umbral_;
    std::int32_t n1_ = 0, n2_ = 0;
    bool util_ = false;  // the totals are whole counts the table can index
    std::vector<std::unique_ptr<std::uint8_t[]>> celdas_;  // 2 bits per (A, C), per (NulF, NulC)
    std::size_t bytesReservados_ = 0;  // held by the tables of celdas_, within a fixed budget
};

}  // namespace trvx
