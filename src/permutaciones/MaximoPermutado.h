#pragma once
// The statistic of one permutation: the largest weakest-study Z2 over every
// combination of K variables and genotype group of the hard scan, that is
// the min_Z2 a result row of that group would show, whatever the threshold
// and the noise filter.
//
// The sweep keeps the running maximum M as its threshold: a group whose
// study-1 Z2 is below M cannot raise it, so the scan's screen, given M,
// discards it without the logarithm; what the screen keeps is decided by the
// exact Z2 of every study, computed as the scan computes it.
#include <cstdint>
#include <vector>

#include "control/Trabajadores.h"
#include "datos/TablaGenotipos.h"
#include "permutaciones/Barajado.h"

namespace trvx {

// The original tables and the relabelling of every study. A worker keeps no
// permuted copy of them but study 1's, in the block kernels' layout; the
// groups that pass study 1 are counted in the originals through the masks.
struct TablasPermutacion {
    // Study s (1-based) is element s - 1.
    const std::vector<TablaGenotipos>* casos = nullptr;
    const std::vector<TablaGenotipos>* controles = nullptr;
    const std::vector<EstudioPermutado>* estudios = nullptr;
    double T1 = 0, T2 = 0;  // individuals per case and per control table
    double correccion = 0;
};

// The largest weakest-study Z2 of the scan of K (1..5) variables out of the
// tables' variables; NaN when no group has a number in every study.
// Publishes the (combination, group) cases done as it goes.
double MaximoMinimoZ2(int K, const TablasPermutacion& tablas, ContadorProgreso& progreso);

}  // namespace trvx
