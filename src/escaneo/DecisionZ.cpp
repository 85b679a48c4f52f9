#include "escaneo/DecisionZ.h"

#include <cmath>
#include <cstring>

namespace trvx {

namespace {
constexpr double kMaxIndividuos = 4096;  // beyond this the table would be too large: compute Z
}

TablaDecisionZ::TablaDecisionZ(double T1, double T2, double k, double umbral)
    : T1_(T1), T2_(T2), k_(k), umbral_(umbral) {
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

void TablaDecisionZ::Reservar(std::size_t t) {
    const std::size_t n = static_cast<std::size_t>(n1_ + 1) * static_cast<std::size_t>(n2_ + 1);
    celdas_[t] = std::make_unique<std::uint8_t[]>((n + 3) / 4);  // value-initialised: all cells unknown
}

}  // namespace trvx
