#pragma once
// Steps every block kernel shares (see escaneo/NucleoBloque.h): the missing
// count from the cells and the screen of the cells. Each kernel's source
// includes this after choosing its instruction set, so that the loops are
// compiled (and vectorised) for it; internal linkage keeps the copies apart.
// Include <cstddef> and <cstdint> before any target pragma.
#include "escaneo/NucleoBloque.h"

namespace trvx {
namespace {

constexpr int kCarrilesBloque = 16;

// Missing count of every lane: counted (4 planes) or the individuals less
// the sum of the 3R cells of the lane.
inline void DerivarFaltantes(const LadoBloque& lado, int R, const std::int32_t* n, std::int32_t* nul) {
    if (lado.planos == 4) return;  // the kernel counted them
    std::int32_t suma[kCarrilesBloque] = {};
    for (int i = 0; i < 3 * R; ++i)
        for (int l = 0; l < kCarrilesBloque; ++l) suma[l] += n[i * kCarrilesBloque + l];
    for (int l = 0; l < kCarrilesBloque; ++l) nul[l] = lado.individuos - suma[l];
}

// The screen of CriterioZ::FallaSegura in fewer operations. With the
// lane's sums S1 = a + b = (T1 - NulF) + 2k and S2 = c + d = (T2 - NulC) + 2k,
//   ad - bc = a S2 - c S1,   cd (a + b) + ab (c + d) = cd S1 + ab S2,
// and since k >= 0 (a, c >= 0), "a, b, c, d > 0" is "ab > 0 and cd > 0".
// The rounding of these forms is of the order of that of FallaSegura's, far
// below the margin by which its threshold is shrunk; the screen is checked
// against the computed test in the tests. Every block version computes the
// very same expressions, so all give the same candidates.
struct ConstantesCriba {
    double k, S1[kCarrilesBloque], S2[kCarrilesBloque], uS1[kCarrilesBloque], uS2[kCarrilesBloque];
};

inline void PrepararCriba(const ParametrosCriba& p, const SalidaBloque& s, ConstantesCriba& q) {
    q.k = p.k;
    for (int l = 0; l < kCarrilesBloque; ++l) {
        q.S1[l] = (p.T1 - s.nulF[l]) + 2 * p.k;
        q.S2[l] = (p.T2 - s.nulC[l]) + 2 * p.k;
        q.uS1[l] = p.umbral * q.S1[l];
        q.uS2[l] = p.umbral * q.S2[l];
    }
}

inline void CribarCeldas(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util) {
        for (int i = 0; i < celdas; ++i) s.candidatos[i] = 0xffff;
        return;
    }
    ConstantesCriba q;
    PrepararCriba(p, s, q);
    for (int i = 0; i < celdas; ++i) {
        const std::int32_t* Ai = s.A + i * kCarrilesBloque;
        const std::int32_t* Ci = s.C + i * kCarrilesBloque;
        std::uint32_t mascara = 0;
        for (int l = 0; l < kCarrilesBloque; ++l) {
            const double a = Ai[l] + q.k, c = Ci[l] + q.k;
            const double b = q.S1[l] - a, d = q.S2[l] - c;
            const double dif = a * q.S2[l] - c * q.S1[l];
            const double ab = a * b, cd = c * d;
            const double cota = cd * q.uS1[l] + ab * q.uS2[l];
            const bool falla = (ab > 0) & (cd > 0) & (dif * dif < cota);
            mascara |= static_cast<std::uint32_t>(!falla) << l;
        }
        s.candidatos[i] = static_cast<std::uint16_t>(mascara);
    }
}

}  // namespace
}  // namespace trvx
