#pragma once
// The batch run's side of the run record: which record a run keeps, its
// header, and its end line.
#include <exception>
#include <optional>
#include <string>

#include "control/OpcionesLote.h"
#include "control/ParametrosEntrada.h"
#include "reparto/Coordinacion.h"
#include "reparto/RegistroCorrida.h"

namespace trvx {

// Takes the record of this run in its output directory and writes its
// header, before anything of the run is printed: the whole run's record, a
// part's own, or under MPI the principal's for every rank (none on the
// others). A run refused because another holds the directory throws
// ErrorFatal; under MPI that refusal stops every rank. `orden` is the
// command line.
std::optional<RegistroCorrida> TomarRegistroLote(const ParametrosEntrada& p, const Configuracion& cfg,
                                                 const OpcionesLote& opciones, Coordinacion& coordinacion,
                                                 const std::string& orden);

// The end line of a run that ended with `error`: "stopped by SIGTERM" when
// `senal` stopped it, else "failed: <reason>".
std::string LineaFinFallo(int senal, const std::exception_ptr& error);

}  // namespace trvx
