#pragma once
// Work partitioning: the items (first variables of the combinations, or
// positions of the selected list) are cut into contiguous ranges, one per
// worker, so that the estimated number of genotype combinations per worker is
// about equal.
#include <cstdint>
#include <vector>

namespace trvx {

struct LimiteProceso {
    std::int32_t intProceso = 0;
    std::int32_t lngUltimaVariable = 0;  // last first item of the worker's range
};

double factorial(double x);
// Total weight of a scan: combinations of the order times genotype groups
// (or models, for intTipoOrden -1) per combination.
double CalcularCombinaciones(std::int32_t intTipoOrden, double n, std::int32_t intNumModelos);

// Table of P + 1 entries; entry 0 is unused, entry k belongs to worker k.
// Every entry is set: one that the threshold walk does not reach takes the
// bound of the entry before it (0 before worker 1), which gives its worker an
// empty range. Precondition: P >= 1. A table larger than the memory the
// process may use throws ErrorFatal naming the number of workers.
// Throws ErrorFatal, naming the number of workers, when the range table of P
// workers would not fit in the memory the process may use. A driver that
// partitions only after writing some output calls it before anything else.
void ComprobarMemoriaLimites(std::int32_t P);

std::vector<LimiteProceso> EstablecerLimitesProcesos(std::int32_t P, std::int32_t n, std::int32_t intTipoOrden,
                                                     std::int32_t intExcluirUltima, std::int32_t intNumModelos);

// Range of first items of worker k (1-based), clamped to the items 1..n that
// exist: the walk can set a bound beyond n. An empty range has fin < ini.
struct RangoTrabajador {
    std::int32_t ini = 1;
    std::int32_t fin = 0;
};
RangoTrabajador RangoDe(const std::vector<LimiteProceso>& limites, std::int32_t k, std::int32_t n);

}  // namespace trvx
