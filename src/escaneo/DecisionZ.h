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
        if (!util_ || A < 0 || C < 0 || NulF < 0 || NulC < 0 || A + NulF > n1_ || C + NulC > n2_)
            return Calcular(A, NulF, C, NulC);
        const std::size_t t = static_cast<std::size_t>(NulF) * static_cast<std::size_t>(n2_ + 1) +
                              static_cast<std::size_t>(NulC);
        if (!celdas_[t]) Reservar(t);
        const std::size_t i = static_cast<std::size_t>(A) * static_cast<std::size_t>(n2_ + 1) +
                              static_cast<std::size_t>(C);
        std::uint8_t& byte = celdas_[t][i >> 2];
        const unsigned desp = static_cast<unsigned>(i & 3) * 2;
        unsigned v = (byte >> desp) & 3u;
        if (v == 0) {
            v = static_cast<unsigned>(Calcular(A, NulF, C, NulC));
            byte = static_cast<std::uint8_t>(byte | (v << desp));
        }
        return static_cast<Veredicto>(v);
    }

    Veredicto Calcular(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) const {
        const double Z = AplicarTestZ(T1_, T2_, A, C, k_, NulF, NulC);
        return Clasificar(Z * Z, umbral_);
    }

private:
    void Reservar(std::size_t t);
    double T1_, T2_, k_, umbral_;
    std::int32_t n1_ = 0, n2_ = 0;
    bool util_ = false;  // the totals are whole counts the table can index
    std::vector<std::unique_ptr<std::uint8_t[]>> celdas_;  // 2 bits per (A, C), per (NulF, NulC)
};

}  // namespace trvx
