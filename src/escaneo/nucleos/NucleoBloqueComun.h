#pragma once
// Steps every block kernel shares (see escaneo/nucleos/NucleoBloque.h): the missing
// count from the cells and the screen of the cells. Each kernel's source
// includes this after choosing its instruction set, so that the loops are
// compiled (and vectorised) for it; internal linkage keeps the copies apart.
// Include <cstddef> and <cstdint> before any target pragma.
#include "escaneo/nucleos/NucleoBloque.h"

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

// The candidate lanes of cell i (bit l set: compute the test).
inline std::uint32_t CandidatosCelda(const ConstantesCriba& q, const SalidaBloque& s, int i) {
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
    return mascara;
}

inline void CribarCeldas(const ParametrosCriba& p, int celdas, SalidaBloque& s) {
    if (!p.util) {
        for (int i = 0; i < celdas; ++i) s.candidatos[i] = 0xffff;
        return;
    }
    ConstantesCriba q;
    PrepararCriba(p, s, q);
    for (int i = 0; i < celdas; ++i) s.candidatos[i] = static_cast<std::uint16_t>(CandidatosCelda(q, s, i));
}

// The single-precision pre-screen of the vector kernels. It sorts every
// lane into "fails" (FallaSegura holds), "candidate" (it does not) or, in a
// band of relative width about 1e-5 around the threshold, "unsure"; a cell
// with an unsure lane is screened again in double (CandidatosCeldaAparte).
// The verdicts are therefore FallaSegura's exactly, given:
//
// Preconditions (PrepararParametrosCriba, and the kernel for the lanes'
// missing counts): 2k, T1, T2 integers, T + 2k <= 2^21, 4k (T + 2k) <=
// 2^24, the threshold u in [2^-20, 2^20], 0 <= Nul <= T in every lane.
// Write t1 = T1 - NulF, t2 = T2 - NulC. A cell with all of a, b, c, d > 0
// then has -k < A < t1 + k, so 2a, 2b (and likewise 2c, 2d) are integers
// below 2^22: a = A + k, b = (t1 + k) - A are exact in float as in double,
// a + b = t1 + 2k = S1, and the lane constants k (t + k) and k (t2 - t1)
// are multiples of 1/4 below 2^22, exact too. Any other count makes a or b
// (c or d) zero or negative in both, where the float values are exact or
// far from 0, and the signs of products are exact: the sign tests (ab > 0,
// cd > 0) agree.
//
// Double (FallaSegura): ad, bc (below 2^44, multiples of 1/4) and dif are
// exact; dif^2, the two products and the sum of suma and u * suma are
// rounded, each within a factor 1 +- e, e = 2^-53 (all terms positive).
// So dif^2 < u suma (1 - 5e) makes it fail, dif^2 > u suma (1 + 5e) not.
//
// Float, e = 2^-24. The 256-bit kernel forms a, b, c, d, their products
// and dif = ad - bc; the 512-bit ones ab = fma(A, t1 - A, k (t1 + k)), cd
// likewise (the exact product rounded once) and
//   dif = A S2 - C S1 + k (t2 - t1) = fma(A, S2, I), I = fl(k (t2 - t1) - C S1).
// Either way ab, cd are rounded once, and suma = cd S1 + ab S2 (fused or
// not) is within factors (1 +- e)^3 of the exact one. Exacta (8 (T1 +
// 2k) (T2 + 2k) <= 2^24): every product and sum in dif is a multiple of 1/4
// below 2^22 in magnitude, so dif is exact. Acotada (512-bit only): with
// D = |dif_f| and q = |I| the one rounding in I and the one of the fma give
//   (D - 2^-23 q) / (1 + e) <= |dif| <= (D + 2^-23 q) / (1 - e),
// and those bounds, squared in float, lose (1 +- e)^5 at most. With
// uBajo <= u (1 - 1e-5) and uAlto >= u (1 + 1e-5) (rounded outward to
// float), "upper bound^2 < fl(uBajo suma_f)" gives
//   dif^2 < u suma (1 - 1e-5) (1 + e)^4 / (1 - e)^5 < u suma (1 - 9e-6),
// so double fails, and "lower bound > 0 and lower bound^2 >=
// fl(uAlto suma_f)" gives dif^2 > u suma (1 + 9e-6), so double does not.
// The values stay far inside the float range (suma < 2^66, u suma < 2^86,
// products of halves at least 1/4), so no rounding leaves these factors.
//
// The kernels build the lane constants in vectors, after checking
// 0 <= Nul <= T.
//
// The conservative screen of the many-prefix calls (SalidaPrefijos) keeps
// only the first half: a lane is dropped when "upper bound^2 < fl(bajo
// suma)" holds, which proves dif^2 < u suma (1 - 9e-6) in exact arithmetic,
// and every other lane, unsure ones included, goes to the exact test. Why
// no lane that passes is dropped, step by step:
// - the bound: with a, b, c, d > 0 and x = ad / bc, |ln x| <= |x - 1| /
//   sqrt(x) gives Z2 <= (ad - bc)^2 / (cd (a + b) + ab (c + d)) = dif^2 /
//   suma, division-free (CriterioZ::FallaSegura);
// - the rounding allowance: the float dif is exact (Exacta) or widened by
//   2^-23 |I| before squaring (Acotada), so `mayor` is at least the exact
//   dif^2 (1 - e)^5, and bajo suma is formed from fl(bajo S1), fl(bajo S2)
//   (S = t + 2k), within (1 +- e)^3 of the exact bajo suma, the same or
//   less than fl(bajo suma_f) above;
// - the margin: bajo <= u (1 - 1e-5), u being FallaSegura's threshold,
//   itself the test's threshold shrunk by 1e-9 (CriterioZ), far above the
//   relative error of the computed Z2 (below 1e-13): a dropped lane has Z2
//   below the threshold in the computed test too.
// The sign test may be left out where every cell is positive by
// construction (PositivasSeguras in NucleoBloque512.h): then a, b, c, d >=
// k > 0 for every lane.

// The double screen of one cell, out of line for the pre-screen's rare
// unsure cells.
[[gnu::noinline]] inline std::uint32_t CandidatosCeldaAparte(const ParametrosCriba& p, const SalidaBloque& s, int i) {
    ConstantesCriba q;
    PrepararCriba(p, s, q);
    return CandidatosCelda(q, s, i);
}

}  // namespace
}  // namespace trvx
