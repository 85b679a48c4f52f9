#include "escaneo/DecisionZ.h"

#include <cmath>
#include <cstring>

namespace trvx {

CriterioZ::CriterioZ(double T1, double T2, double k, double umbral) : T1_(T1), T2_(T2), k_(k), umbral_(umbral) {
    // The screen is exact for thresholds of at least 1e-4 and cells below
    // 1e7 individuals (the error of the computed Z stays below 1e-13).
    cribaUtil_ = std::isfinite(umbral) && umbral >= 1e-4 && std::isfinite(k) && k >= 0 && T1 >= 0 && T2 >= 0 &&
                 T1 + k < 1e7 && T2 + k < 1e7;
    umbralCriba_ = umbral * (1 - 1e-9);
}

bool CriterioZ::Coincide(double T1, double T2, double k, double umbral) const {
    // Compared bit for bit: a NaN correction or threshold never matches, and
    // then a new criterion is made, which is still exact.
    return std::memcmp(&T1, &T1_, sizeof T1) == 0 && std::memcmp(&T2, &T2_, sizeof T2) == 0 &&
           std::memcmp(&k, &k_, sizeof k) == 0 && std::memcmp(&umbral, &umbral_, sizeof umbral) == 0;
}

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void CriterioZ::CribarLote(const std::int32_t* A, const std::int32_t* C, int n, std::int32_t NulF,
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
        const double suma = c * d * (a + b) + a * b * (c + d);
        const bool falla = (a > 0) & (b > 0) & (c > 0) & (d > 0) & (dif * dif < u * suma);
        quizas[i] = falla ? 0 : 1;
    }
}

}  // namespace trvx
