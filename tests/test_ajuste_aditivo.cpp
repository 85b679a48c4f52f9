// The main-effects logistic fit against a solution worked out here another
// way: each factor level's coefficient in turn found by bisection so that
// its fitted cases equal its observed cases (the likelihood equations of
// the model), sweep after sweep until nothing moves; with a pure level, an
// aliased pair of columns, and a quasi-separation that has no fit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "estadistica/AjusteAditivo.h"

namespace {

using trvx::AjustarAditivo;
using trvx::CeldasAditivo;
using trvx::EstadoAjuste;
using Probabilidades = std::array<std::array<double, 5>, 5>;

double Logistica(double x) { return 1 / (1 + std::exp(-x)); }

// The cells of pure levels (all cases or all controls), level by level until
// none is left, with their probabilities; `fuera` marks them.
void Puros(const CeldasAditivo& t, std::array<std::array<bool, 5>, 5>& fuera, Probabilidades& p) {
    for (int vuelta = 0; vuelta < 10; ++vuelta)
        for (int eje = 0; eje < 2; ++eje)
            for (int a = 0; a < 5; ++a) {
                long n = 0, k = 0;
                for (int b = 0; b < 5; ++b) {
                    const int i = eje ? b : a, j = eje ? a : b;
                    if (!fuera[i][j]) n += t.total[i][j], k += t.casos[i][j];
                }
                if (n == 0 || (k > 0 && k < n)) continue;
                for (int b = 0; b < 5; ++b) {
                    const int i = eje ? b : a, j = eje ? a : b;
                    if (!fuera[i][j] && t.total[i][j] > 0) fuera[i][j] = true, p[i][j] = k == 0 ? 0 : 1;
                }
            }
}

// The likelihood equations solved one coefficient at a time.
Probabilidades Referencia(const CeldasAditivo& t) {
    Probabilidades p{};
    std::array<std::array<bool, 5>, 5> fuera{};
    Puros(t, fuera, p);
    double a[5] = {}, b[5] = {};
    const auto resolver = [&](int eje, int nivel) {
        double lo = -40, hi = 40;
        for (int it = 0; it < 200; ++it) {
            const double x = (lo + hi) / 2;
            double f = 0;
            for (int o = 0; o < 5; ++o) {
                const int i = eje ? o : nivel, j = eje ? nivel : o;
                if (fuera[i][j] || t.total[i][j] == 0) continue;
                f += t.total[i][j] * Logistica(eje ? a[i] + x : x + b[j]) - t.casos[i][j];
            }
            (f > 0 ? hi : lo) = x;
        }
        double& c = eje ? b[nivel] : a[nivel];
        const double cambio = std::abs(c - (lo + hi) / 2);
        c = (lo + hi) / 2;
        return cambio;
    };
    for (int vuelta = 0; vuelta < 20000; ++vuelta) {
        double cambio = 0;
        for (int eje = 0; eje < 2; ++eje)
            for (int nivel = 0; nivel < 5; ++nivel) cambio = std::max(cambio, resolver(eje, nivel));
        if (cambio < 1e-12) break;
    }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (!fuera[i][j] && t.total[i][j] > 0) p[i][j] = Logistica(a[i] + b[j]);
    return p;
}

CeldasAditivo Aleatorias(unsigned semilla, double efecto1, double efecto2, int filas = 5, int columnas = 5) {
    std::mt19937_64 azar(semilla);
    std::uniform_int_distribution<int> tamano(0, 60);
    std::uniform_real_distribution<double> u(0, 1);
    CeldasAditivo t;
    for (int i = 0; i < filas; ++i)
        for (int j = 0; j < columnas; ++j) {
            t.total[i][j] = tamano(azar);
            const double q = Logistica(-0.3 + efecto1 * (i - 2) + efecto2 * (j % 3) + 0.4 * (u(azar) - 0.5));
            for (long k = 0; k < t.total[i][j]; ++k) t.casos[i][j] += u(azar) < q;
        }
    return t;
}

void Comparar(const CeldasAditivo& t, const Probabilidades& p) {
    const Probabilidades r = Referencia(t);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (t.total[i][j] > 0) {
                EXPECT_NEAR(p[i][j], r[i][j], 1e-6) << "cell " << i << ", " << j;
            }
}

TEST(AjusteAditivo, FittedProbabilitiesAreTheLikelihoodsSolution) {
    struct Caso {
        unsigned semilla;
        double e1, e2;
        int filas, columnas;
    };
    // Strong and weak effects, every level present, and levels missing
    // (the lowest level absent shifts the reference).
    for (const Caso& c : {Caso{1, 0.4, 0.3, 5, 5}, Caso{2, 1.0, -0.8, 5, 5}, Caso{3, 0.05, 0.02, 5, 5},
                          Caso{4, 0.6, 0.6, 4, 3}, Caso{5, -0.5, 0.9, 2, 5}}) {
        CeldasAditivo t = Aleatorias(c.semilla, c.e1, c.e2, c.filas, c.columnas);
        if (c.semilla == 4) t.total[0] = {}, t.casos[0] = {};  // no individual missing at the first variable
        const auto r = AjustarAditivo(t);
        SCOPED_TRACE(c.semilla);
        EXPECT_EQ(r.estado, EstadoAjuste::kAjustado);
        EXPECT_GT(r.iteraciones, 1);
        EXPECT_LE(r.iteraciones, 25);
        Comparar(t, r.p);
        // The likelihood equations: each level's fitted cases are its cases.
        for (int i = 0; i < 5; ++i) {
            double esperados = 0, vistos = 0;
            for (int j = 0; j < 5; ++j) esperados += t.total[i][j] * r.p[i][j], vistos += t.casos[i][j];
            EXPECT_NEAR(esperados, vistos, 1e-5);
        }
    }
}

TEST(AjusteAditivo, APureLevelIsExactlyZeroOrOneAndLeavesTheFit) {
    CeldasAditivo t = Aleatorias(7, 0.3, 0.4);
    // Level 3 of the first variable: cases only; level 0 of the second:
    // controls only once those are gone.
    for (int j = 0; j < 5; ++j) t.casos[3][j] = t.total[3][j] = 5 + j;
    for (int i = 0; i < 5; ++i)
        if (i != 3) t.casos[i][0] = 0;
    const auto r = AjustarAditivo(t);
    EXPECT_EQ(r.estado, EstadoAjuste::kAjustado);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(r.p[3][j], 1.0);
    for (int i = 0; i < 5; ++i)
        if (i != 3) {
            EXPECT_EQ(r.p[i][0], 0.0);
        }
    Comparar(t, r.p);
}

TEST(AjusteAditivo, AnAliasedPairOfColumnsIsDropped) {
    // The second variable repeats the first (complete linkage): only the
    // diagonal is held, and each cell's fit is its own share of cases.
    CeldasAditivo t;
    const long n[5] = {7, 40, 55, 31, 4}, k[5] = {3, 11, 30, 20, 1};
    for (int i = 0; i < 5; ++i) t.total[i][i] = n[i], t.casos[i][i] = k[i];
    const auto r = AjustarAditivo(t);
    EXPECT_EQ(r.estado, EstadoAjuste::kAjustado);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.p[i][i], static_cast<double>(k[i]) / n[i], 1e-9);
    Comparar(t, r.p);
    // A level of the second variable held by one cell only: its column
    // stands, and that cell's fit is its own share.
    CeldasAditivo u = Aleatorias(9, 0.5, 0.2, 5, 3);
    for (int i = 0; i < 5; ++i) u.total[i][4] = u.casos[i][4] = 0;
    u.total[1][4] = 30, u.casos[1][4] = 12;
    const auto s = AjustarAditivo(u);
    EXPECT_EQ(s.estado, EstadoAjuste::kAjustado);
    Comparar(u, s.p);
    EXPECT_NEAR(s.p[1][4], 0.4, 1e-9);
}

TEST(AjusteAditivo, AQuasiSeparationHasNoFit) {
    // No level is pure, but the additive model puts cell (1, 1) at 0 and
    // (2, 2) at 1 in the limit.
    CeldasAditivo t;
    t.total[1][1] = 10, t.casos[1][1] = 0;
    t.total[2][2] = 10, t.casos[2][2] = 10;
    t.total[1][2] = 10, t.casos[1][2] = 5;
    t.total[2][1] = 10, t.casos[2][1] = 5;
    EXPECT_NE(AjustarAditivo(t).estado, EstadoAjuste::kAjustado);
    // Empty, and all of one kind: nothing to fit, everything pure.
    EXPECT_EQ(AjustarAditivo(CeldasAditivo{}).estado, EstadoAjuste::kAjustado);
    CeldasAditivo v;
    v.total[1][2] = v.casos[1][2] = 4;
    v.total[3][3] = 6;
    const auto r = AjustarAditivo(v);
    EXPECT_EQ(r.estado, EstadoAjuste::kAjustado);
    EXPECT_EQ(r.p[1][2], 1.0);
    EXPECT_EQ(r.p[3][3], 0.0);
}

}  // namespace
