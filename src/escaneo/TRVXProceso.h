#pragma once
// Driver of the combination scan (run mode 0, scan kinds 0 hard and 1 fuzzy).
#include <vector>

#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"

namespace trvx {

void TRVXProceso(const ParametrosEntrada& p, const Configuracion& cfg,
                 const std::vector<LimiteProceso>& pLimitesProcesos);

}  // namespace trvx
