#pragma once
// Post-hoc mode: evaluation of the listed combinations into "PosHoc.txt",
// then the same-direction evaluation into "VarResMismaDireccion.txt".
#include "control/ParametrosEntrada.h"
#include "posthoc/CombinacionPostHoc.h"

namespace trvx {

// Loads the genotype tables and the post-hoc list, then writes "PosHoc.txt":
// the two header lines, then for every list entry (an entry whose variables
// equal those of the entry just before it is skipped) and every combination
// of genotype groups (the group of X1 changing slowest) the S rows of the
// normal run and, with the noise filter on, the S rows of the filter run.
// Returns the list, which the same-direction evaluation searches.
ListaPostHoc ProcesoPostHoc(const ParametrosEntrada& p, const Configuracion& cfg);

// Runs both stages in order.
void EjecutarPostHoc(const ParametrosEntrada& p, const Configuracion& cfg);

}  // namespace trvx
