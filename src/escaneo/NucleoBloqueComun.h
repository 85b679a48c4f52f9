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

// The screen of CriterioZ::FallaSegura, the very same verdicts: with the
// lane's T1 - NulF and T2 - NulC (integers, so exact) b = ((T1 - NulF) - A)
// + k is FallaSegura's ((T1 - A) - NulF) + k bit for bit, likewise d; and
// since k >= 0 (so a, c >= 0), "a, b, c, d > 0" is "ab > 0 and cd > 0".
struct ConstantesCriba {
    double k, u, T1[kCarrilesBloque], T2[kCarrilesBloque];
};

inline void PrepararCriba(const ParametrosCriba& p, const SalidaBloque& s, ConstantesCriba& q) {
    q.k = p.k;
    q.u = p.umbral;
    for (int l = 0; l < kCarrilesBloque; ++l) {
        q.T1[l] = p.T1 - s.nulF[l];
        q.T2[l] = p.T2 - s.nulC[l];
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
            const double A = Ai[l], C = Ci[l];
            const double a = A + q.k, c = C + q.k;
            const double b = (q.T1[l] - A) + q.k, d = (q.T2[l] - C) + q.k;
            const double ad = a * d, bc = b * c;
            const double dif = ad - bc;
            const double ab = a * b, cd = c * d;
            const double suma = cd * (a + b) + ab * (c + d);
            const bool falla = (ab > 0) & (cd > 0) & (dif * dif < q.u * suma);
            mascara |= static_cast<std::uint32_t>(!falla) << l;
        }
        s.candidatos[i] = static_cast<std::uint16_t>(mascara);
    }
}

}  // namespace
}  // namespace trvx
