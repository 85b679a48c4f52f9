#pragma once
// Post-hoc mode: evaluation of the listed combinations into "PosHoc.txt",
// then the same-direction evaluation into "VarResMismaDireccion.txt".
#include "control/ParametrosEntrada.h"

namespace trvx {

// Runs both stages in order.
void EjecutarPostHoc(const ParametrosEntrada& p, const Configuracion& cfg);

}  // namespace trvx
