/*
 * Measures how far an ascending sample lies from a Gumbel law, then draws samples from that law,
 * refits each one and counts those that lie at least as far from their own fit. The statistic
 * pairs values from both ends, so each draw is sorted before it is fitted and measured.
 */
#include "estadistica/AndersonDarling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "estadistica/SplitMix64.h"

namespace trvx {

double EstadisticoAndersonDarling(std::span<const double> x, const Gumbel& g) {
    const std::size_t n = x.size();
    double suma = 0;
    for (std::size_t i = 0; i < n; ++i)
        suma += static_cast<double>(2 * i + 1) * (LogDistribucionGumbel(x[i], g) + LogColaGumbel(x[n - 1 - i], g));
    return -static_cast<double>(n) - suma / static_cast<double>(n);
}

BondadAjuste ProbarBondadGumbel(std::span<const double> ordenados, const Gumbel& g, std::uint64_t semilla,
                                int muestras) {
    BondadAjuste r;
    r.a2 = EstadisticoAndersonDarling(ordenados, g);
    SplitMix64 azar(semilla);
    std::vector<double> m(ordenados.size());
    int alcanzan = 0;
    for (int b = 0; b < muestras; ++b) {
        for (double& v : m) v = g.mu - g.beta * std::log(-std::log(azar.Uniforme()));
        std::sort(m.begin(), m.end());
        const std::optional<Gumbel> ajuste = AjustarGumbel(m);
        // A sample without spread (no fit) fits no worse than the data.
        if (!ajuste || EstadisticoAndersonDarling(m, *ajuste) >= r.a2) ++alcanzan;
    }
    // With 999 samples of which 49 reach a2, p = 50 / 1000 = 0.05; p never reaches 0.
    r.p = (1.0 + alcanzan) / (static_cast<double>(muestras) + 1.0);
    return r;
}

}  // namespace trvx
