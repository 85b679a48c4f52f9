#pragma once
// Driver of the two-variable chi-square ratio scan (run mode 0, scan kind 3).
#include <vector>

#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "reparto/PlanReparto.h"

namespace trvx {

void TRVXProceso2(const ParametrosEntrada& p, const Configuracion& cfg,
                  const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto);

}  // namespace trvx
