#include "estadistica/Gumbel.h"

#include <cmath>

namespace trvx {

namespace {

// Sums over the sample centred at c, with the weights e^(-(d - d1) / beta)
// of its deviations d from c, d1 the smallest: no weight exceeds 1.
struct SumasEscala {
    double s0 = 0, s1 = 0, s2 = 0;
};

SumasEscala Sumar(std::span<const double> x, double c, double beta) {
    SumasEscala s;
    const double d1 = x.front() - c;
    for (const double v : x) {
        const double d = v - c;
        const double w = std::exp(-(d - d1) / beta);
        s.s0 += w;
        s.s1 += d * w;
        s.s2 += d * d * w;
    }
    return s;
}

}  // namespace

std::optional<Gumbel> AjustarGumbel(std::span<const double> x) {
    const std::size_t n = x.size();
    if (n < 2 || !(x.back() > x.front()) || !std::isfinite(x.front()) || !std::isfinite(x.back()))
        return std::nullopt;
    double suma = 0;
    for (const double v : x) suma += v;
    const double c = suma / static_cast<double>(n);
    double m = 0, var = 0;  // mean and variance of the deviations
    for (const double v : x) m += v - c;
    m /= static_cast<double>(n);
    for (const double v : x) var += (v - c - m) * (v - c - m);
    var /= static_cast<double>(n);
    // g(beta) = beta - m + s1/s0 rises with beta (g' = 1 + the weighted
    // variance / beta^2), is below 0 near 0 and at least 0 at m - d1.
    double lo = 0, hi = m - (x.front() - c);
    double beta = std::sqrt(6.0 * var) / 3.14159265358979323846;
    if (!(beta > lo && beta < hi)) beta = hi / 2;
    for (int i = 0; i < 200; ++i) {
        const SumasEscala s = Sumar(x, c, beta);
        const double media = s.s1 / s.s0, varw = s.s2 / s.s0 - media * media;
        const double g = beta - m + media;
        if (g < 0)
            lo = beta;
        else
            hi = beta;
        double siguiente = beta - g / (1 + varw / (beta * beta));
        if (!(siguiente > lo && siguiente < hi)) siguiente = lo + (hi - lo) / 2;
        const bool quieto = std::fabs(siguiente - beta) <= 1e-15 * beta;
        beta = siguiente;
        if (quieto || hi - lo <= 1e-15 * hi) break;
    }
    const SumasEscala s = Sumar(x, c, beta);
    Gumbel r;
    r.beta = beta;
    r.mu = c + (x.front() - c) - beta * std::log(s.s0 / static_cast<double>(n));
    return r;
}

double LogVerosimilitudGumbel(std::span<const double> x, const Gumbel& g) {
    double l = 0;
    for (const double v : x) {
        const double z = (v - g.mu) / g.beta;
        l += -std::log(g.beta) - z - std::exp(-z);
    }
    return l;
}

double ColaGumbel(double x, const Gumbel& g) { return -std::expm1(-std::exp(-(x - g.mu) / g.beta)); }

double LogDistribucionGumbel(double x, const Gumbel& g) { return -std::exp(-(x - g.mu) / g.beta); }

double LogColaGumbel(double x, const Gumbel& g) {
    const double z = (x - g.mu) / g.beta;
    const double e = std::exp(-z);
    // Where e^(-z) leaves the doubles, 1 - F = e^(-z) to the last digit.
    return e < 1e-300 ? -z : std::log(-std::expm1(-e));
}

double CuantilGumbel(double q, const Gumbel& g) { return g.mu - g.beta * std::log(-std::log(q)); }

double CuantilColaGumbel(double c, const Gumbel& g) { return g.mu - g.beta * std::log(-std::log1p(-c)); }

}  // namespace trvx
