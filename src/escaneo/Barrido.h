#pragma once
// One worker of the combination scan: enumerates the combinations of K
// variables whose first variable lies in its range (later variables
// increasing, up to n), and for each the genotype groups (first variable's
// group slowest), handing every case to the evaluation.
#include <cstdint>
#include <memory>

#include "control/LimitesProcesos.h"
#include "control/Trabajadores.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/Evaluacion.h"

namespace trvx {

// Runs the scan of order K - 1 over first variables rango.ini..rango.fin of
// n variables, with the worker's files in ctx.ficheros. Publishes the number
// of (combination, group) cases done as it goes. Study 1's interleaved
// tables, when given (from TablasDelBarrido), are shared rather than built.
template <int K>
void BarrerCombinaciones(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, RangoTrabajador rango,
                         std::int32_t n, ContadorProgreso& progreso,
                         std::shared_ptr<const TablasEntrelazadas> entrelazadas = nullptr);

// Study 1's tables interleaved for the block kernels, where a scan of K
// variables with this context takes them (else nullptr): built once by the
// driver, before the workers fork, so that all of them read the same pages.
std::shared_ptr<const TablasEntrelazadas> TablasDelBarrido(const ContextoEvaluacion& ctx, int K);

// Number of (combination, group) cases of a whole scan of K variables.
std::uint64_t CasosTotales(int K, std::int32_t n);

}  // namespace trvx
