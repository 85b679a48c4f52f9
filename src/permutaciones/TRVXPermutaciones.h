#pragma once
// Driver of the permutations of the hard combination scan (run mode 0, scan
// kind 0, K = 1..5): for p = 1..N it relabels cases and controls within
// every study (Barajado.h) and finds the largest weakest-study Z2 of the
// relabelled scan (MaximoPermutado.h). The observed results are left alone;
// the only file written is permutations.tsv in the working directory (a
// part of a job array: its permutations.part-K-of-N.tsv).
//
// Permutation p is worker p of the fan-out: part ((p - 1) mod parts) + 1
// runs it, a checkpoint records it with its value, and the file is the same
// whatever the workers, parts or ranks.
#include <string>

#include "control/OpcionesLote.h"
#include "control/ParametrosEntrada.h"
#include "reparto/PlanReparto.h"

namespace trvx {

// Empty when the run's analysis has permutations; else why not, in words.
std::string SinPermutaciones(const ParametrosEntrada& p);

// Throws ErrorFatal after the end stamp when a permutation of any part failed.
void TRVXPermutaciones(const ParametrosEntrada& p, const Configuracion& cfg, const OpcionesLote& opciones,
                       PlanReparto& reparto);

}  // namespace trvx
