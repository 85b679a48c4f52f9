#pragma once
// One worker of the combination scan: enumerates the combinations of K
// variables whose first variable lies in its range (later variables
// increasing, up to n), and for each the genotype groups (first variable's
// group slowest), handing every case to the evaluation.
#include <cstdint>

#include "control/LimitesProcesos.h"
#include "control/Trabajadores.h"
#include "escaneo/Evaluacion.h"

namespace trvx {

// Runs the scan of order K - 1 over first variables rango.ini..rango.fin of
// n variables, with the worker's files in ctx.ficheros. Publishes the number
// of (combination, group) cases done after every first variable.
template <int K>
void BarrerCombinaciones(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, RangoTrabajador rango,
                         std::int32_t n, ContadorProgreso& progreso);

// Number of (combination, group) cases of a whole scan of K variables.
std::uint64_t CasosTotales(int K, std::int32_t n);

}  // namespace trvx
