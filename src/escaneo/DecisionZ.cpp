#include "escaneo/DecisionZ.h"

#include <cmath>
#include <cstring>

namespace trvx {

namespace {
// Beyond this many individuals per group the index of tables would be too
// large: Z is computed. The tables of one worker hold at most kPresupuesto
// bytes; past that, cells not yet held are computed each time.
constexpr double kMaxIndividuos = 1024;
constexpr std::size_t kPresupuesto = std::size_t{64} << 20;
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
    if (!celdas_[t]) {
        const std::size_t n = static_cast<std::size_t>(n1_ + 1) * static_cast<std::size_t>(n2_ + 1);
        if (bytesReservados_ + (n + 3) / 4 > kPresupuesto) return Calcular(A, NulF, C, NulC);
        Reservar(t);
    }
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
    bytesReservados_ += (n + 3) / 4;
}

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void TablaDecisionZ::CribarLote(const std::int32_t* A, const std::int32_t* C, int n, std::int32_t NulF,
                                std::int32_t NulC, std::int64_t* quizas) const {
    if (!cribaUtil_) {
        for (int i = 0; i < n; ++i) quizas[i] = 1;
        return;
    }
    // The same expressions as FallaSegura, lane by lane.
    const double T1 = T1_, T2 = T2_, k = k_, u = umbralCriba_;
    const double nf = NulF, nc = NulC;
    for (int i = 0; i < n; ++i) {
        const double Ai = A[i], Ci = C[i];
        const double a = Ai + k, c = Ci + k;
        const double b = (T1 - Ai - nf) + k, d = (T2 - Ci - nc) + k;
        const double ad = a * d, bc = b * c;
        const double dif = ad - bc;
        const double suma = b * c * d + a * c * d + a * b * d + a * b * c;
        const bool falla = (a > 0) & (b > 0) & (c > 0) & (d > 0) & (dif * dif < u * suma);
        quizas[i] = falla ? 0 : 1;
    }
}

}  // namespace trvx
