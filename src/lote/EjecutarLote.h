#pragma once
// The batch run: read DatosEntrada.txt, echo it, and run its analysis with
// this process's share of the work (the whole run, a part of a job array or
// an MPI rank).
#include "control/OpcionesLote.h"
#include "reparto/Coordinacion.h"

namespace trvx {

void EjecutarLote(const OpcionesLote& opciones, Coordinacion& coordinacion);

}  // namespace trvx
