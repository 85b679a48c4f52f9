#include "posthoc/ProcesoPostHoc.h"

#include "control/ErrorFatal.h"

namespace trvx {

// Placeholder until this analysis is built: the run fails clearly.
void EjecutarPostHoc(const ParametrosEntrada&, const Configuracion&) { throw ErrorFatal("", "this analysis is not available yet"); }

}  // namespace trvx
