#include "reparto/Reparto.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace trvx {

namespace {

// C(m, r) as a real; 0 when m < r.
double Combinaciones(double m, std::int32_t r) {
    if (m < r) return 0;
    double c = 1;
    for (std::int32_t i = 0; i < r; ++i) c = c * (m - i) / (i + 1);
    return c;
}

}  // namespace

std::vector<double> PesosDeRangos(const std::vector<LimiteProceso>& limites, std::int32_t numTrabajadores,
                                  std::int32_t n, std::int32_t miembros) {
    std::vector<double> pesos(static_cast<std::size_t>(std::max(numTrabajadores, 0)), 0);
    for (std::int32_t k = 1; k <= numTrabajadores; ++k) {
        RangoTrabajador r{1, n};
        if (limites.size() > static_cast<std::size_t>(k)) r = RangoDe(limites, k, n);
        double w = 0;
        for (std::int32_t v = r.ini; v <= r.fin; ++v) w += Combinaciones(static_cast<double>(n - v), miembros - 1);
        pesos[static_cast<std::size_t>(k - 1)] = w;
    }
    return pesos;
}

std::vector<std::int32_t> RepartirTrabajadores(const std::vector<double>& pesos, std::int32_t numPartes) {
    std::vector<std::size_t> orden(pesos.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return pesos[a] > pesos[b]; });
    // Least-loaded part first, the lower number among equal loads.
    using Carga = std::pair<double, std::int32_t>;
    std::priority_queue<Carga, std::vector<Carga>, std::greater<Carga>> partes;
    // Parts beyond the number of workers get none: the first workers dealt go
    // to parts 1, 2, ... in turn while every load is still 0.
    const auto conTrabajo = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(numPartes), pesos.size()));
    for (std::int32_t p = 1; p <= conTrabajo; ++p) partes.push({0.0, p});
    std::vector<std::int32_t> parte(pesos.size(), 1);
    for (std::size_t i : orden) {
        auto [carga, p] = partes.top();
        partes.pop();
        parte[i] = p;
        partes.push({carga + pesos[i], p});
    }
    return parte;
}

}  // namespace trvx
