/*
 * Fits the additive logistic model to a 5 x 5 table of cells instead of to single individuals,
 * which gives the same likelihood at a cost that does not grow with their number. AjustarAditivo
 * first lets QuitarPuros settle the pure levels, then lists the remaining cells, and the order of
 * that list indexes the columns, eta and mu alike. Columnas must run after the pure levels are
 * gone, since their removal changes which levels are present and which columns are aliased. Each
 * iteration then builds the normal equations, solves them with Resolver and compares deviances
 * from Desvio.
 */
#include "estadistica/AjusteAditivo.h"

#include <cmath>
#include <vector>

namespace trvx {

namespace {

constexpr int L = kNivelesAditivo;
constexpr int kMaxIteraciones = 25;
constexpr double kTolerancia = 1e-8;
// A column whose part outside the earlier columns' span is below this share
// of its length is aliased.
constexpr double kAlias = 1e-7;

// One cell still in the fit: its two codes, its individuals (above 0, so divisions by n are
// defined) and its cases, as doubles for the weighted sums.
struct Celda {
    int c1, c2;
    double n, casos;
};

// Marks pure levels until none is left: their cells get probability 0 or 1
// and leave `activa`.
void QuitarPuros(const CeldasAditivo& t, std::array<std::array<bool, L>, L>& activa, AjusteAditivo& r) {
    // Removing a level of one factor can make a level of the other pure, hence the repeated
    // passes. Each pass that sets `cambia` has cleared at least one active cell, so the loop ends.
    for (bool cambia = true; cambia;) {
        cambia = false;
        for (int factor = 0; factor < 2; ++factor)
            for (int a = 0; a < L; ++a) {
                std::int64_t n = 0, casos = 0;
                for (int b = 0; b < L; ++b) {
                    const int i = factor == 0 ? a : b, j = factor == 0 ? b : a;
                    if (!activa[i][j]) continue;
                    n += t.total[i][j];
                    casos += t.casos[i][j];
                }
                // A level with n == 0 is empty or already removed. It must be skipped: its zero
                // cases would pass for pure and set `cambia` on every pass, without end.
                if (n == 0 || (casos != 0 && casos != n)) continue;
                for (int b = 0; b < L; ++b) {
                    const int i = factor == 0 ? a : b, j = factor == 0 ? b : a;
                    if (!activa[i][j]) continue;
                    activa[i][j] = false;
                    r.p[i][j] = casos == 0 ? 0.0 : 1.0;
                }
                cambia = true;
            }
    }
}

// The design's columns over the cells: the intercept, then an indicator for
// each level present beyond the lowest, of c1 then of c2, with the aliased
// ones dropped (Gram-Schmidt over the individuals, in that order).
std::vector<std::vector<double>> Columnas(const std::vector<Celda>& celdas) {
    std::vector<std::vector<double>> candidatas = {std::vector<double>(celdas.size(), 1.0)};
    for (int factor = 0; factor < 2; ++factor) {
        bool presente[L] = {};
        for (const Celda& c : celdas) presente[factor == 0 ? c.c1 : c.c2] = true;
        // The lowest level present is the baseline that the intercept absorbs: with levels 1, 2
        // and 4 present, only 2 and 4 get an indicator.
        int primero = 0;
        while (primero < L && !presente[primero]) ++primero;
        for (int a = primero + 1; a < L; ++a) {
            if (!presente[a]) continue;
            std::vector<double> x(celdas.size());
            for (std::size_t i = 0; i < celdas.size(); ++i) x[i] = (factor == 0 ? celdas[i].c1 : celdas[i].c2) == a;
            candidatas.push_back(std::move(x));
        }
    }
    std::vector<std::vector<double>> guardadas, ortogonales;
    const auto producto = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0;
        for (std::size_t i = 0; i < celdas.size(); ++i) s += celdas[i].n * a[i] * b[i];
        return s;
    };
    // If only cells (0,0) and (1,1) remain, the indicators of c1 = 1 and c2 = 1 are equal; the
    // second leaves no remainder and is dropped, which keeps the normal matrix from being
    // singular. Products are weighted by n, as if over individuals.
    for (std::vector<double>& x : candidatas) {
        std::vector<double> resto = x;
        for (const std::vector<double>& q : ortogonales) {
            const double c = producto(resto, q);
            for (std::size_t i = 0; i < resto.size(); ++i) resto[i] -= c * q[i];
        }
        const double largo = std::sqrt(producto(x, x)), queda = std::sqrt(producto(resto, resto));
        if (!(queda > kAlias * largo)) continue;
        for (double& v : resto) v /= queda;
        ortogonales.push_back(std::move(resto));
        // The original 0/1 column is kept for the fit; its orthogonal remainder serves only to
        // test later columns.
        guardadas.push_back(std::move(x));
    }
    return guardadas;
}

// Solves the symmetric positive definite system a x = b in place (Cholesky).
bool Resolver(std::vector<std::vector<double>>& a, std::vector<double>& b) {
    const std::size_t n = b.size();
    for (std::size_t j = 0; j < n; ++j) {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
        // Also true for NaN. The caller then stops iterating.
        if (!(d > 0)) return false;
        a[j][j] = std::sqrt(d);
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
            a[i][j] = s / a[j][j];
        }
    }
    // Forward substitution with the factor left in the lower triangle of `a`, then back
    // substitution with its transpose; `b` ends as the solution.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) b[i] -= a[i][k] * b[k];
        b[i] /= a[i][i];
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) b[i] -= a[k][i] * b[k];
        b[i] /= a[i][i];
    }
    return true;
}

double Desvio(const std::vector<Celda>& celdas, const std::vector<double>& mu) {
    double d = 0;
    for (std::size_t i = 0; i < celdas.size(); ++i) {
        const double a = celdas[i].casos, b = celdas[i].n - celdas[i].casos;
        // A cell in a mixed level can still hold only cases or only controls. Skipping the zero
        // count avoids 0 * log(0), which is NaN.
        if (a > 0) d -= 2 * a * std::log(mu[i]);
        if (b > 0) d -= 2 * b * std::log(1 - mu[i]);
    }
    return d;
}

}  // namespace

AjusteAditivo AjustarAditivo(const CeldasAditivo& t) {
    AjusteAditivo r;
    std::array<std::array<bool, L>, L> activa{};
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j) activa[i][j] = t.total[i][j] > 0;
    QuitarPuros(t, activa, r);
    std::vector<Celda> celdas;
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j)
            if (activa[i][j])
                celdas.push_back({i, j, static_cast<double>(t.total[i][j]), static_cast<double>(t.casos[i][j])});
    // Every individual was in a pure level: the result is a fit with 0 iterations and
    // probabilities of exactly 0 or 1.
    if (celdas.empty()) return r;
    const std::vector<std::vector<double>> X = Columnas(celdas);
    const std::size_t m = X.size(), n = celdas.size();
    // Zero coefficients mean eta = 0 and so a probability of 0.5 in each cell.
    std::vector<double> eta(n, 0.0), mu(n, 0.5);
    double antes = Desvio(celdas, mu);
    bool converge = false;
    while (!converge && r.iteraciones < kMaxIteraciones) {
        ++r.iteraciones;
        // The weighted least squares of the working response on the columns.
        std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
        std::vector<double> b(m, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double w = mu[i] * (1 - mu[i]);
            // In the first iteration a cell with 3 cases of 4 has w = 0.25, z = 0 + (0.75 - 0.5) /
            // 0.25 = 1 and peso = 4 * 0.25 = 1.
            const double z = eta[i] + (celdas[i].casos / celdas[i].n - mu[i]) / w;
            const double peso = celdas[i].n * w;
            for (std::size_t j = 0; j < m; ++j) {
                b[j] += peso * X[j][i] * z;
                for (std::size_t k = 0; k <= j; ++k) a[j][k] += peso * X[j][i] * X[k][i];
            }
        }
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t k = j + 1; k < m; ++k) a[j][k] = a[k][j];
        // Leaves `converge` false, so the result is reported as kSinConvergencia with the last mu.
        if (!Resolver(a, b)) break;
        for (std::size_t i = 0; i < n; ++i) {
            eta[i] = 0;
            for (std::size_t j = 0; j < m; ++j) eta[i] += X[j][i] * b[j];
            mu[i] = 1 / (1 + std::exp(-eta[i]));
        }
        const double desvio = Desvio(celdas, mu);
        // The 0.1 keeps the divisor above zero when the deviance nears 0.
        converge = std::abs(desvio - antes) / (std::abs(desvio) + 0.1) < kTolerancia;
        antes = desvio;
    }
    // A quasi-separation drives some cells' probabilities towards 0 or 1
    // without end; the deviance's rule stops the iterations near 1e-9 there.
    constexpr double kBorde = 1e-6;
    // Probabilities are stored even when the fit fails, so `estado` must be read before using
    // them. Pure cells were set earlier and are not tested here.
    for (std::size_t i = 0; i < n; ++i) {
        r.p[celdas[i].c1][celdas[i].c2] = mu[i];
        if (!(mu[i] > kBorde && mu[i] < 1 - kBorde)) r.estado = EstadoAjuste::kSeparacion;
    }
    // Comes last, so it takes precedence over kSeparacion.
    if (!converge) r.estado = EstadoAjuste::kSinConvergencia;
    return r;
}

}  // namespace trvx
