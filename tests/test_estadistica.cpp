// The extreme-value fits against solutions worked out here another way:
// the Gumbel fit against a golden-section search of its profile
// likelihood, the GEV fit against this file's own likelihood and its
// numerical information, both recovering known laws within their standard
// errors; Anderson-Darling against its textbook sum and its bootstrap
// against fits that must pass and fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "estadistica/AndersonDarling.h"
#include "estadistica/Gev.h"
#include "estadistica/Gumbel.h"
#include "estadistica/SplitMix64.h"

namespace {

constexpr double kGamma = 0.57721566490153286, kPi = 3.14159265358979323846;

// U in (0, 1) from the standard library's generator, independent of the
// program's.
double U(std::mt19937_64& azar) { return (static_cast<double>(azar() >> 11) + 0.5) / 9007199254740992.0; }

std::vector<double> MuestraGumbel(std::mt19937_64& azar, std::size_t n, double mu, double beta) {
    std::vector<double> x(n);
    for (double& v : x) v = mu - beta * std::log(-std::log(U(azar)));
    std::sort(x.begin(), x.end());
    return x;
}

std::vector<double> MuestraGev(std::mt19937_64& azar, std::size_t n, double mu, double sigma, double xi) {
    std::vector<double> x(n);
    for (double& v : x) v = mu + sigma * (std::pow(-std::log(U(azar)), -xi) - 1) / xi;
    std::sort(x.begin(), x.end());
    return x;
}

// The profile log-likelihood of beta: mu at its best for that beta,
// mu = -beta log(mean e^(-x/beta)), where sum e^(-z) = n.
double PerfilGumbel(const std::vector<double>& x, double beta) {
    long double s = 0;
    for (double v : x) s += std::exp(-static_cast<long double>(v - x[0]) / beta);
    const long double mu = x[0] - beta * std::log(s / x.size());
    long double l = 0;
    for (double v : x) l += -std::log(static_cast<long double>(beta)) - (v - mu) / beta;
    return static_cast<double>(l - x.size());
}

// The beta that maximises the profile, by golden sections on [lo, hi].
double MejorBetaDorada(const std::vector<double>& x, double lo, double hi) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi, c = b - r * (b - a), d = a + r * (b - a);
    for (int i = 0; i < 200; ++i) {
        if (PerfilGumbel(x, c) > PerfilGumbel(x, d))
            b = d;
        else
            a = c;
        c = b - r * (b - a);
        d = a + r * (b - a);
    }
    return (a + b) / 2;
}

TEST(AjusteGumbel, SolvesTheScaleEquationAsTheProfileLikelihoodsMaximum) {
    std::mt19937_64 azar(3);
    struct Caso {
        const char* nombre;
        std::vector<double> x;
    };
    std::vector<Caso> casos = {
        {"two values", {1.0, 2.0}},
        {"ties", {3, 3, 3, 4, 4, 5, 7, 7, 9, 12}},
        {"a long right tail", {10.1, 10.4, 10.9, 11.0, 11.3, 12.2, 12.8, 14.9, 19.5, 31.0}},
        {"far from 0 with little spread", {}},
        {"Gumbel draws", MuestraGumbel(azar, 500, 20, 1.5)},
        {"uniform draws", {}},
    };
    for (int i = 0; i < 40; ++i) casos[3].x.push_back(1e6 + 1e-3 * i * i);
    for (int i = 0; i < 300; ++i) casos[5].x.push_back(U(azar) * 8);
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::sort(c.x.begin(), c.x.end());
        const auto g = trvx::AjustarGumbel(c.x);
        ASSERT_TRUE(g.has_value());
        const double beta = MejorBetaDorada(c.x, 1e-6 * (c.x.back() - c.x.front()), c.x.back() - c.x.front());
        EXPECT_NEAR(g->beta, beta, 1e-6 * beta);
        // mu in closed form at that beta, and the likelihood no better anywhere near.
        long double s = 0;
        for (double v : c.x) s += std::exp(-static_cast<long double>(v) / beta + c.x[0] / beta);
        const double mu = c.x[0] - beta * static_cast<double>(std::log(s / c.x.size()));
        EXPECT_NEAR(g->mu, mu, 1e-6 * std::max(1.0, beta));
        const double l = trvx::LogVerosimilitudGumbel(c.x, *g);
        for (double dm : {-1e-3, 1e-3})
            for (double db : {-1e-3, 0.0, 1e-3})
                EXPECT_GE(l, trvx::LogVerosimilitudGumbel(c.x, {g->mu + dm * beta, g->beta * (1 + db)}));
    }
    EXPECT_FALSE(trvx::AjustarGumbel(std::vector<double>(30, 4.5)).has_value()) << "all equal: a scale of 0";
    EXPECT_FALSE(trvx::AjustarGumbel(std::vector<double>{2.0}).has_value());
}

// Var(mu) = beta^2 (1 + 6 (1 - gamma)^2 / pi^2) / n, Var(beta) = 6 beta^2 / (pi^2 n).
TEST(AjusteGumbel, RecoversAKnownLawWithinThreeStandardErrors) {
    struct Caso {
        std::size_t n;
        double mu, beta;
        unsigned semilla;
    };
    for (const Caso c : {Caso{200, 25, 1.2, 1}, Caso{2000, 12, 0.8, 2}, Caso{10000, 40, 3, 3}, Caso{50, -3, 0.1, 4}}) {
        SCOPED_TRACE(c.n);
        std::mt19937_64 azar(c.semilla);
        const auto g = trvx::AjustarGumbel(MuestraGumbel(azar, c.n, c.mu, c.beta));
        ASSERT_TRUE(g.has_value());
        const double n = static_cast<double>(c.n);
        const double seMu = c.beta * std::sqrt((1 + 6 * (1 - kGamma) * (1 - kGamma) / (kPi * kPi)) / n);
        const double seBeta = c.beta * std::sqrt(6 / (kPi * kPi * n));
        EXPECT_LT(std::fabs(g->mu - c.mu), 3 * seMu);
        EXPECT_LT(std::fabs(g->beta - c.beta), 3 * seBeta);
    }
}

TEST(AjusteGumbel, TheTailIsSmallAndPositiveFarOutAndTheQuantilesInvertIt) {
    const trvx::Gumbel g{10, 2};
    for (double z : {40.0, 100.0, 400.0, 700.0}) {
        const double x = 10 + 2 * z;
        EXPECT_GT(trvx::ColaGumbel(x, g), 0);
        EXPECT_NEAR(trvx::ColaGumbel(x, g) / std::exp(-z), 1, 1e-12) << z;
        EXPECT_NEAR(trvx::LogColaGumbel(x, g), -z, 1e-12 * z) << z;
        EXPECT_NEAR(trvx::CuantilColaGumbel(std::exp(-z), g), x, 1e-9 * x);
    }
    EXPECT_NEAR(trvx::LogColaGumbel(10 + 2 * 900, g), -900, 1e-9) << "past the doubles' e^-z";
    for (double q : {0.001, 0.3, 0.5, 0.95, 0.999}) {
        EXPECT_NEAR(std::exp(trvx::LogDistribucionGumbel(trvx::CuantilGumbel(q, g), g)), q, 1e-12);
        EXPECT_NEAR(trvx::ColaGumbel(trvx::CuantilColaGumbel(1 - q, g), g), 1 - q, 1e-12);
    }
}

// This file's own GEV log-likelihood, from the law's density with xi != 0.
double VerosimilitudGev(const std::vector<double>& x, double mu, double sigma, double xi) {
    double l = 0;
    for (double v : x) {
        const double t = 1 + xi * (v - mu) / sigma;
        if (t <= 0) return -INFINITY;
        l += -std::log(sigma) - (1 + 1 / xi) * std::log(t) - std::pow(t, -1 / xi);
    }
    return l;
}

// The observed information by second differences of that likelihood, and
// the xi element of its inverse.
double ErrorXi(const std::vector<double>& x, const trvx::Gev& g) {
    const double th[3] = {g.mu, g.sigma, g.xi}, h[3] = {1e-4 * g.sigma, 1e-4 * g.sigma, 1e-4};
    auto l = [&](int i, double di, int j, double dj) {
        double t[3] = {th[0], th[1], th[2]};
        t[i] += di;
        t[j] += dj;
        return VerosimilitudGev(x, t[0], t[1], t[2]);
    };
    double I[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            I[i][j] = -(l(i, h[i], j, h[j]) - l(i, h[i], j, -h[j]) - l(i, -h[i], j, h[j]) + l(i, -h[i], j, -h[j])) /
                      (4 * h[i] * h[j]);
    // (I^-1)_22 = cofactor / determinant.
    const double cof = I[0][0] * I[1][1] - I[0][1] * I[1][0];
    const double det = I[0][0] * (I[1][1] * I[2][2] - I[1][2] * I[2][1]) -
                       I[0][1] * (I[1][0] * I[2][2] - I[1][2] * I[2][0]) +
                       I[0][2] * (I[1][0] * I[2][1] - I[1][1] * I[2][0]);
    return std::sqrt(cof / det);
}

TEST(AjusteGev, IsTheMaximumOfItsLikelihoodWithTheObservedInformationsError) {
    struct Caso {
        const char* nombre;
        double xi;
        std::size_t n;
    };
    int i = 0;
    for (const Caso c : {Caso{"Gumbel", 0.0, 300}, Caso{"Gumbel, many", 0.0, 10000}, Caso{"heavy tail", 0.2, 1000},
                         Caso{"bounded tail", -0.25, 1000}}) {
        SCOPED_TRACE(c.nombre);
        std::mt19937_64 azar(40 + ++i);
        const auto x = c.xi == 0 ? MuestraGumbel(azar, c.n, 15, 1.3) : MuestraGev(azar, c.n, 15, 1.3, c.xi);
        const auto g = trvx::AjustarGev(x);
        ASSERT_TRUE(g.has_value());
        EXPECT_LT(std::fabs(g->xi - c.xi), 3 * g->seXi) << g->xi << " se " << g->seXi;
        EXPECT_NEAR(g->seXi, ErrorXi(x, *g), 0.01 * g->seXi);
        const double l = VerosimilitudGev(x, g->mu, g->sigma, g->xi);
        EXPECT_NEAR(trvx::LogVerosimilitudGev(x, g->mu, g->sigma, g->xi), l, 1e-9 * std::fabs(l));
        for (int k = 0; k < 3; ++k)
            for (double d : {-1e-3, 1e-3}) {
                double t[3] = {g->mu, g->sigma, g->xi};
                t[k] += d * (k == 2 ? 1 : g->sigma);
                EXPECT_GE(l, VerosimilitudGev(x, t[0], t[1], t[2])) << "parameter " << k;
            }
    }
    // Through xi = 0 the likelihood is the Gumbel one.
    std::mt19937_64 azar(5);
    const auto x = MuestraGumbel(azar, 100, 3, 0.5);
    EXPECT_NEAR(trvx::LogVerosimilitudGev(x, 3, 0.5, 0), trvx::LogVerosimilitudGumbel(x, {3, 0.5}), 1e-9);
    EXPECT_NEAR(trvx::LogVerosimilitudGev(x, 3, 0.5, 1e-9), trvx::LogVerosimilitudGev(x, 3, 0.5, 0), 1e-6);
    EXPECT_FALSE(trvx::AjustarGev(std::vector<double>(60, 1.0)).has_value());
    // A mass at the largest value: the likelihood grows without end as xi
    // falls below -1, and there is no fit.
    std::vector<double> tope;
    for (int i = 0; i < 200; ++i) tope.push_back(i < 150 ? i / 150.0 : 1.0);
    EXPECT_FALSE(trvx::AjustarGev(tope).has_value());
}

TEST(AndersonDarling, TheStatisticIsItsSumAndTheBootstrapTellsFitFromMisfit) {
    std::mt19937_64 azar(9);
    const auto x = MuestraGumbel(azar, 400, 20, 1.5);
    const auto g = *trvx::AjustarGumbel(x);
    double s = 0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 1; i <= x.size(); ++i) {
        const double Fi = std::exp(-std::exp(-(x[i - 1] - g.mu) / g.beta));
        const double Fj = std::exp(-std::exp(-(x[x.size() - i] - g.mu) / g.beta));
        s += (2.0 * static_cast<double>(i) - 1) * (std::log(Fi) + std::log(1 - Fj));
    }
    EXPECT_NEAR(trvx::EstadisticoAndersonDarling(x, g), -n - s / n, 1e-9);

    const auto bien = trvx::ProbarBondadGumbel(x, g, 7, 200);
    EXPECT_EQ(bien.a2, trvx::EstadisticoAndersonDarling(x, g));
    EXPECT_GT(bien.p, 0.01) << "Gumbel draws fit a Gumbel";
    const auto otra = trvx::ProbarBondadGumbel(x, g, 7, 200);
    EXPECT_EQ(otra.p, bien.p) << "one seed, one p";
    // p = (1 + k) / 201 for a whole k.
    const double k = bien.p * 201 - 1;
    EXPECT_NEAR(k, std::round(k), 1e-9);
    // Two humps are no Gumbel: the statistic beats every bootstrap sample.
    std::vector<double> dos;
    for (int i = 0; i < 400; ++i) dos.push_back((i % 2 ? 10 : 20) + U(azar));
    std::sort(dos.begin(), dos.end());
    const auto mal = trvx::ProbarBondadGumbel(dos, *trvx::AjustarGumbel(dos), 7, 200);
    EXPECT_LT(mal.p, 0.01);
    EXPECT_EQ(mal.p, 1.0 / 201);
}

TEST(SplitMix64, UniformsLieStrictlyInsideTheUnitInterval) {
    trvx::SplitMix64 g(0);
    // The first output from state 0, as published with the generator.
    EXPECT_EQ(g.Siguiente(), 0xE220A8397B1DCDAFULL);
    trvx::SplitMix64 a(1);
    double suma = 0;
    for (int i = 0; i < 100000; ++i) {
        const double u = a.Uniforme();
        ASSERT_GT(u, 0);
        ASSERT_LT(u, 1);
        suma += u;
    }
    EXPECT_NEAR(suma / 100000, 0.5, 0.005);
}

}  // namespace
