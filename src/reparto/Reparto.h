#pragma once
// Dealing the workers of a fan-out to the parts of a run (job-array parts or
// MPI ranks). Every part computes the same deal from the same partition, so
// no part needs to ask another which workers are its own.
//
// Rule: longest range first. The workers are taken in decreasing weight (the
// lower number first among equal weights) and each goes to the part with the
// smallest load so far (the lower part number among equal loads). A part may
// get no worker when there are more parts than workers.
#include <cstdint>
#include <vector>

#include "control/LimitesProcesos.h"

namespace trvx {

// Weight of each worker's range (element k - 1 for worker k): the number of
// combinations of `miembros` items out of n whose first item lies in the
// range, i.e. the sum over its first items v of C(n - v, miembros - 1).
std::vector<double> PesosDeRangos(const std::vector<LimiteProceso>& limites, std::int32_t numTrabajadores,
                                  std::int32_t n, std::int32_t miembros);

// Part (1..numPartes) of each worker (element k - 1 for worker k).
std::vector<std::int32_t> RepartirTrabajadores(const std::vector<double>& pesos, std::int32_t numPartes);

}  // namespace trvx
