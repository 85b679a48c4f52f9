#include "estadistica/Gev.h"

#include <array>
#include <cmath>
#include <vector>

#include "estadistica/Gumbel.h"

namespace trvx {

namespace {

using Vector3 = std::array<double, 3>;
using Matriz3 = std::array<Vector3, 3>;

// Where |xi z| is this small, log1p(xi z) / xi and its derivative in xi are
// taken from their series, which hold them to the last digit there and
// are exact at xi = 0.
constexpr double kSerie = 1e-4;

// q = log1p(xi z) / xi, the Gumbel's z at xi = 0.
double Q(double xi, double z) {
    const double y = xi * z;
    if (std::fabs(y) < kSerie) return z * (1 - y / 2 + y * y / 3 - y * y * y / 4 + y * y * y * y / 5);
    return std::log1p(y) / xi;
}

// dq/dxi = (z / (1 + xi z) - q) / xi.
double DqDxi(double xi, double z) {
    const double y = xi * z;
    if (std::fabs(y) < kSerie) return z * z * (-0.5 + 2 * y / 3 - 3 * y * y / 4 + 4 * y * y * y / 5);
    return (z / (1 + y) - std::log1p(y) / xi) / xi;
}

// The gradient of the log-likelihood in (mu, sigma, xi). Per value, with
// t = 1 + xi z and u = e^(-q): l = -log sigma - log t - q - u, so
// dl/dz = -(1 + xi - u) / t and dl/dxi = -z / t - (1 - u) dq/dxi.
Vector3 Gradiente(std::span<const double> x, const Vector3& th) {
    const double mu = th[0], sigma = th[1], xi = th[2];
    Vector3 g{0, 0, 0};
    for (const double v : x) {
        const double z = (v - mu) / sigma, t = 1 + xi * z;
        const double u = std::exp(-Q(xi, z));
        const double dz = -(1 + xi - u) / t;
        g[0] += -dz / sigma;
        g[1] += -1 / sigma - dz * z / sigma;
        g[2] += -z / t - (1 - u) * DqDxi(xi, z);
    }
    return g;
}

double Verosimilitud(std::span<const double> x, const Vector3& th) {
    return LogVerosimilitudGev(x, th[0], th[1], th[2]);
}

// The Hessian by central differences of the analytic gradient, made symmetric.
Matriz3 Hessiana(std::span<const double> x, const Vector3& th) {
    Matriz3 h{};
    for (int k = 0; k < 3; ++k) {
        const double paso = 1e-5 * (k == 1 ? th[1] : 1.0);
        Vector3 a = th, b = th;
        a[static_cast<std::size_t>(k)] += paso;
        b[static_cast<std::size_t>(k)] -= paso;
        const Vector3 ga = Gradiente(x, a), gb = Gradiente(x, b);
        for (int j = 0; j < 3; ++j)
            h[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] =
                (ga[static_cast<std::size_t>(j)] - gb[static_cast<std::size_t>(j)]) / (2 * paso);
    }
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = j + 1; k < 3; ++k) h[j][k] = h[k][j] = (h[j][k] + h[k][j]) / 2;
    return h;
}

// Cholesky factor of a symmetric matrix; false when it is not positive definite.
bool Cholesky(const Matriz3& a, Matriz3& l) {
    l = Matriz3{};
    for (std::size_t j = 0; j < 3; ++j) {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k) d -= l[j][k] * l[j][k];
        if (!(d > 0)) return false;
        l[j][j] = std::sqrt(d);
        for (std::size_t i = j + 1; i < 3; ++i) {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k) s -= l[i][k] * l[j][k];
            l[i][j] = s / l[j][j];
        }
    }
    return true;
}

Vector3 Resolver(const Matriz3& l, const Vector3& b) {
    Vector3 y{}, x{};
    for (std::size_t i = 0; i < 3; ++i) {
        double s = b[i];
        for (std::size_t k = 0; k < i; ++k) s -= l[i][k] * y[k];
        y[i] = s / l[i][i];
    }
    for (std::size_t i = 3; i-- > 0;) {
        double s = y[i];
        for (std::size_t k = i + 1; k < 3; ++k) s -= l[k][i] * x[k];
        x[i] = s / l[i][i];
    }
    return x;
}

// One damped Newton step from th: (I + lambda D) d = g with I the observed
// information and D its diagonal, lambda raised from 0 until the step is
// defined and does not lower the likelihood. False when none does.
bool Paso(std::span<const double> x, Vector3& th, double& l, double& tamano) {
    const Vector3 g = Gradiente(x, th);
    Matriz3 info = Hessiana(x, th);
    for (auto& fila : info)
        for (double& v : fila) v = -v;
    double lambda = 0;
    for (int intento = 0; intento < 40; ++intento) {
        Matriz3 a = info, f;
        for (std::size_t k = 0; k < 3; ++k) a[k][k] += lambda * std::fabs(info[k][k]) + (lambda > 0 ? 1e-12 : 0);
        if (Cholesky(a, f)) {
            const Vector3 d = Resolver(f, g);
            const Vector3 nuevo{th[0] + d[0], th[1] + d[1], th[2] + d[2]};
            const double ln = Verosimilitud(x, nuevo);
            if (std::isfinite(ln) && ln >= l) {
                tamano = std::fmax(std::fabs(d[0]), std::fmax(std::fabs(d[1]), std::fabs(d[2])));
                th = nuevo;
                l = ln;
                return true;
            }
        }
        lambda = lambda == 0 ? 1e-4 : lambda * 10;
    }
    return false;
}

}  // namespace

double LogVerosimilitudGev(std::span<const double> x, double mu, double sigma, double xi) {
    if (!(sigma > 0)) return -INFINITY;
    double l = 0;
    for (const double v : x) {
        const double z = (v - mu) / sigma, t = 1 + xi * z;
        if (!(t > 0)) return -INFINITY;
        const double q = Q(xi, z);
        l += -std::log(sigma) - std::log1p(xi * z) - q - std::exp(-q);
    }
    return l;
}

std::optional<Gev> AjustarGev(std::span<const double> ordenados) {
    const std::optional<Gumbel> gumbel = AjustarGumbel(ordenados);
    if (ordenados.size() < 3 || !gumbel) return std::nullopt;
    // Fitted to the sample in units of the Gumbel scale about its location,
    // where every parameter is of order 1; xi does not change with the units.
    std::vector<double> y(ordenados.size());
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = (ordenados[i] - gumbel->mu) / gumbel->beta;
    Vector3 th{0, 1, 0};
    double l = Verosimilitud(y, th);
    bool convergido = false;
    for (int i = 0; i < 200 && !convergido; ++i) {
        double tamano = 0;
        if (!Paso(y, th, l, tamano)) break;
        convergido = tamano < 1e-10;
    }
    if (!convergido || !(th[2] > -1) || !std::isfinite(th[2])) return std::nullopt;
    // A step that the damping made small is no proof of a maximum: the
    // gradient must vanish too, to the rounding of its n terms.
    for (const double g : Gradiente(y, th))
        if (!(std::fabs(g) <= 1e-6 * static_cast<double>(y.size()))) return std::nullopt;
    Matriz3 info = Hessiana(y, th), f;
    for (auto& fila : info)
        for (double& v : fila) v = -v;
    if (!Cholesky(info, f)) return std::nullopt;
    const Vector3 columna = Resolver(f, Vector3{0, 0, 1});  // the xi column of the inverse
    if (!(columna[2] > 0)) return std::nullopt;
    Gev r;
    r.mu = gumbel->mu + gumbel->beta * th[0];
    r.sigma = gumbel->beta * th[1];
    r.xi = th[2];
    r.seXi = std::sqrt(columna[2]);
    return r;
}

}  // namespace trvx
