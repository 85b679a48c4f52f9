#pragma once
// The batch run: read DatosEntrada.txt, echo it, and run its analysis with
// this process's share of the work (the whole run, a part of a job array or
// an MPI rank).
#include <string>

#include "control/OpcionesLote.h"
#include "reparto/Coordinacion.h"

namespace trvx {

// `orden` is the command line, for the run record.
void EjecutarLote(const OpcionesLote& opciones, Coordinacion& coordinacion, const std::string& orden);

}  // namespace trvx
