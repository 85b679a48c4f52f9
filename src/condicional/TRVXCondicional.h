#pragma once
// Driver of the conditional analysis (run mode 1).
#include "control/ParametrosEntrada.h"
#include "reparto/PlanReparto.h"

namespace trvx {

// The selection runs once (on the principal part when the coordination sends
// it to the others) and only the principal writes ResCondicional.txt.
void TRVXCondicional(const ParametrosEntrada& p, const Configuracion& cfg, PlanReparto& reparto);

}  // namespace trvx
