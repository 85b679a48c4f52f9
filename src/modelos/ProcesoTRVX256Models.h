#pragma once
// Driver of the epistatic-model scan (run mode 0, scan kind 4).
#include <vector>

#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "reparto/PlanReparto.h"

namespace trvx {

void ProcesoTRVX256Models(const ParametrosEntrada& p, const Configuracion& cfg,
                          const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto);

}  // namespace trvx
