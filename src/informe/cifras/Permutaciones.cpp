#include "informe/cifras/Permutaciones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

constexpr long kPotencias[5] = {1, 10, 100, 1000, 10000};

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

}  // namespace

MaximosPermutados::MaximosPermutados(const std::vector<double>& maximos, std::uint64_t semilla)
    : n_(maximos.size()), semilla_(semilla) {
    // Each maximum as its file prints it, so that figures just computed and
    // the same figures read back from their file give the same p.
    for (const double t : maximos)
        if (!std::isnan(t)) numeros_.push_back(*LeerFigura(TextoG(t)));
    std::sort(numeros_.begin(), numeros_.end(), std::greater<double>());
}

std::uint64_t MaximosPermutados::Alcanzan(double x) const {
    // The figure as the report prints it, read back.
    const double impreso = *LeerFigura(TextoG(x));
    if (std::isnan(impreso)) return n_;
    const auto fin = std::partition_point(numeros_.begin(), numeros_.end(), [&](double t) { return t >= impreso; });
    return static_cast<std::uint64_t>(fin - numeros_.begin());
}

double MaximosPermutados::Pfwer(double minZ2) const {
    return (1.0 + static_cast<double>(Alcanzan(minZ2))) / (static_cast<double>(n_) + 1.0);
}

bool MaximosPermutados::Familiar5(double minZ2) const { return Pfwer(minZ2) <= 0.05; }

std::optional<double> MaximosPermutados::Nivel5() const {
    // m: the most permutations at or above a figure that leave its p_fwer
    // within 0.05, found as Pfwer computes it.
    const auto p = [&](std::uint64_t c) { return (1.0 + static_cast<double>(c)) / (static_cast<double>(n_) + 1.0); };
    if (p(0) > 0.05) return std::nullopt;
    std::uint64_t m = static_cast<std::uint64_t>(0.05 * (static_cast<double>(n_) + 1.0));
    while (m > 0 && p(m) > 0.05) --m;
    while (m < n_ && p(m + 1) <= 0.05) ++m;
    // A figure reaches the level when fewer than m + 1 maxima are at or
    // above it: when it is above the (m + 1)-th largest, t.
    if (m >= numeros_.size()) return 0.0;  // t is NaN: every number is above it
    const double t = numeros_[m];
    if (std::isinf(t) && t > 0) return std::nullopt;
    if (t <= 0) return std::numeric_limits<double>::denorm_min();
    return SiguienteFiguraImpresa(t);
}

std::string TextoFigura(double x) { return TextoG(x); }
double FiguraImpresa(double x) { return *LeerFigura(TextoG(x)); }

namespace {

// The six significant digits of a positive t, as a mantissa 100000..999999
// and a decimal exponent, moved by `paso` units of the last digit.
double MoverFiguraImpresa(double t, long paso) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.5e", t);
    long mantisa = (buf[0] - '0') * 100000L;
    for (int i = 2; i < 7; ++i) mantisa += (buf[i] - '0') * kPotencias[6 - i];
    int exponente = std::atoi(buf + 8);
    mantisa += paso;
    if (mantisa == 1000000) {
        mantisa = 100000;
        ++exponente;
    } else if (mantisa == 99999) {
        mantisa = 999999;
        --exponente;
    }
    std::snprintf(buf, sizeof buf, "%ld.%05lde%d", mantisa / 100000, mantisa % 100000, exponente);
    return std::strtod(buf, nullptr);
}

}  // namespace

double SiguienteFiguraImpresa(double t) {
    // Its six significant digits ("d.ddddde+XX"), the last one up.
    const double x = MoverFiguraImpresa(t, 1);
    return x > t ? x : std::nextafter(t, INFINITY);
}

double AnteriorFiguraImpresa(double t) {
    const double x = MoverFiguraImpresa(t, -1);
    return x < t ? x : std::nextafter(t, 0.0);
}

std::string MaximosPermutados::Linea() const {
    std::string r =
        "permutations: " + std::to_string(n_) + " (seed " + std::to_string(semilla_) + "); family-wise 5%: ";
    if (const auto x = Nivel5()) return r + "min_Z2 >= " + TextoG(*x);
    const double menor = 1.0 / (static_cast<double>(n_) + 1.0);
    if (menor > 0.05)
        return r + "out of reach, the smallest p_fwer of " + std::to_string(n_) + " permutations is 1/" +
               std::to_string(n_ + 1) + " = " + TextoG(menor);
    return r + "out of reach, too many permutations reach inf";
}

std::optional<MaximosPermutados> CargarPermutaciones(const CorridaInforme& c) {
    std::optional<FicheroPermutaciones> f = LeerPermutacionesCorrida(c);
    if (!f) return std::nullopt;
    return MaximosPermutados(f->maximos, f->semilla);
}

}  // namespace trvx
