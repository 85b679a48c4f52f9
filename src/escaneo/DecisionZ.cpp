#include "escaneo/DecisionZ.h"

#include <cmath>
#include <cstring>

namespace trvx {

namespace {
constexpr double kMaxIndividuos = 4096;  // beyond this the table would be too large: compute Z
}

TablaDecisionZ::TablaDecisionZ(double T1, double T2, double k, double umbral)
    : T1_(T1), T2_(T2), k_(k), umbral_(umbral) {
    // The screen is exact for thresholds of at least 1e-4 and cells below
    // 1e7 individuals (the error of the computed Z stays below 1e-13).
    cribaUtil_ = std::isfinite(umbral) && umbral >= 1e-4 && std::isfinite(k) && k >= 0 && T1 >= 0 && T2 >= 0 &&
                 T1 + k < 1e7 && T2 + k < 1e7;
    umbralCriba_ = umbral * (1 - 1e-9);
    util_ = T1 >= 0 && T2 >= 0 && T1 <= kMaxIndividuos && T2 <= kMaxIndividuos && std::floor(T1) == T1 &&
            std::floor(T2) == T2;
    if (util_) {
        n1_ = static_cast<std::int32_t>(T1);
        n2_ = static_cast<std::int32_t>(T2);
        celdas_.resize(static_cast<std::size_t>(n1_ + 1) * static_cast<std::size_t>(n2_ + 1));
    }
}

bool TablaDecisionZ::Coincide(double T1, double T2, double k, double umbral) const {
    // Compared bit for bit: a NaN correction or threshold never matches, and
    // then a new table is made, which is still exact.
    return std::memcmp(&T1, &T1_, sizeof T1) == 0 && std::memcmp(&T2, &T2_, sizeof T2) == 0 &&
           std::memcmp(&k, &k_, sizeof k) == 0 && std::memcmp(&umbral, &umbral_, sizeof umbral) == 0;
}

Veredicto TablaDecisionZ::DecidirEnTabla(std::int32_t A, std::int32_t NulF, std::int32_t C, std::int32_t NulC) {
    if (!util_ || A < 0 || C < 0 || NulF < 0 || NulC < 0 || A + NulF > n1_ || C + NulC > n2_)
        return Calcular(A, NulF, C, NulC);
    const std::size_t t =
        static_cast<std::size_t>(NulF) * static_cast<std::size_t>(n2_ + 1) + static_cast<std::size_t>(NulC);
    if (!celdas_[t]) Reservar(t);
    const std::size_t i = static_cast<std::size_t>(A) * static_cast<std::size_t>(n2_ + 1) + static_cast<std::size_t>(C);
    std::uint8_t& byte = celdas_[t][i >> 2];
    const unsigned desp = static_cast<unsigned>(i & 3) * 2;
    unsigned v = (byte >> desp) & 3u;
    if (v == 0) {
        v = static_cast<unsigned>(Calcular(A, NulF, C, NulC));
        byte = static_cast<std::uint8_t>(byte | (v << desp));
    }
    return static_cast<Veredicto>(v);
}

void TablaDecisionZ::Reservar(std::size_t t) {
    const std::size_t n = static_cast<std::size_t>(n1_ + 1) * static_cast<std::size_t>(n2_ + 1);
    celdas_[t] = std::make_unique<std::uint8_t[]>((n + 3) / 4);  // value-initialised: all cells unknown
}

}  // namespace trvx
