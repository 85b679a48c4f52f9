#pragma once
// Driver of the conditional analysis (run mode 1).
#include "control/ParametrosEntrada.h"

namespace trvx {

void TRVXCondicional(const ParametrosEntrada& p, const Configuracion& cfg);

}  // namespace trvx
