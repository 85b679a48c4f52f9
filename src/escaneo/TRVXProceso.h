#pragma once
// Driver of the combination scan (run mode 0, scan kinds 0 hard and 1 fuzzy).
#include <vector>

#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "reparto/PlanReparto.h"

namespace trvx {

// Runs the workers `reparto` gives this process; throws ErrorFatal after the
// end stamp when a worker of any part failed.
void TRVXProceso(const ParametrosEntrada& p, const Configuracion& cfg,
                 const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto);

}  // namespace trvx
