#include "cocientechi/TRVXProceso2.h"

#include "control/ErrorFatal.h"

namespace trvx {

// Placeholder until this analysis is built: the run fails clearly.
void TRVXProceso2(const ParametrosEntrada&, const Configuracion&, const std::vector<LimiteProceso>&) { throw ErrorFatal("", "this analysis is not available yet"); }

}  // namespace trvx
