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

// The screen of CriterioZ::FallaSegura, the same expressions lane by lane.
inline void CribarCeldas(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util) {
        for (int i = 0; i < celdas; ++i) s.candidatos[i] = 0xffff;
        return;
    }
    const double T1 = p.T1, T2 = p.T2, k = p.k, u = p.umbral;
    double nf[kCarrilesBloque], nc[kCarrilesBloque];
    for (int l = 0; l < kCarrilesBloque; ++l) {
        nf[l] = s.nulF[l];
        nc[l] = s.nulC[l];
    }
    for (int i = 0; i < celdas; ++i) {
        const std::int32_t* Ai = s.A + i * kCarrilesBloque;
        const std::int32_t* Ci = s.C + i * kCarrilesBloque;
        std::uint32_t mascara = 0;
        for (int l = 0; l < kCarrilesBloque; ++l) {
            const double A = Ai[l], C = Ci[l];
            const double a = A + k, c = C + k;
            const double b = (T1 - A - nf[l]) + k, d = (T2 - C - nc[l]) + k;
            const double ad = a * d, bc = b * c;
            const double dif = ad - bc;
            const double suma = c * d * (a + b) + a * b * (c + d);
            const bool falla = (a > 0) & (b > 0) & (c > 0) & (d > 0) & (dif * dif < u * suma);
            mascara |= static_cast<std::uint32_t>(!falla) << l;
        }
        s.candidatos[i] = static_cast<std::uint16_t>(mascara);
    }
}

}  // namespace
}  // namespace trvx
