#pragma once
// Reader of the post-hoc list file (path strRutaPostHoc).
//
// Each line names one entry: tokens 2(i-1) and 2(i-1)+1 are the variable
// number and the genotype group of variable i (i = 1..N); further tokens are
// ignored, so a line written for a higher order is accepted at a lower one.
// A line that holds only white space is no entry. A missing group token
// leaves the group at 0, which names no genotype group.
#include <cstdint>

#include "control/ParametrosEntrada.h"
#include "posthoc/CombinacionPostHoc.h"

namespace trvx {

// Reads the list for the given order. Throws ErrorFatal with
// "TRVX Error CargarVariablesPostHoc" when the file cannot be opened (a
// directory cannot), and with an empty message (detail naming the file and
// line) when a line's variable numbers are missing or lie outside
// 1..lngNumVariables, or when the entries do not fit in memory. For an order
// outside 0..4 the entries hold no values and nothing is checked.
ListaPostHoc frmCargarVariablesPostHoc(const Configuracion& cfg, std::int32_t intOrdenCombinacion,
                                       std::int32_t lngNumVariables);

}  // namespace trvx
