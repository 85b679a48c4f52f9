#pragma once
// Evaluation of one listed combination with one combination of genotype
// groups over the studies, and the rows of the report "PosHoc.txt".
//
// Each evaluator call writes one block of rows, one per study from the first
// given to S, in increasing order; the same-direction evaluation reads the
// report back in blocks of S rows.
#include <cstdint>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "escaneo/Registros.h"
#include "salida/FicheroSalida.h"

namespace trvx {

// What stays fixed for every evaluation of a post-hoc run.
struct ContextoPostHoc {
    const AlmacenGenotipos* tablas = nullptr;
    double nF = 0;   // individuals per case table
    double nC = 0;   // individuals per control table
    double nCF = 0;  // individuals per filter-control table
    double k = 0;    // correction added to each cell
    std::int32_t S = 1;
    bool filtro = false;  // intFiltroRuidos is 1: the filter run is made
    FicheroSalida* pfPostHoc = nullptr;
};

// Missing counts of one variable combination, per study (element s - 1):
// individuals with code 0 in at least one of its variables. A carrier never
// has code 0, so these counts serve every group combination.
struct FaltantesPostHoc {
    std::vector<double> NulF, NulC, NulCF;  // cases, controls, filter controls
};

template <int N>
FaltantesPostHoc CalcularFaltantesPostHoc(const ContextoPostHoc& ctx, const Variables<N>& X);

// Counts, Z and Z2 of one group combination in one study (the figures of one
// report row). Run flag and T1, T2 as for RealizarProcesoPostHoc.
template <int N>
ConteosTest EvaluarEstudioPostHoc(const ContextoPostHoc& ctx, const FaltantesPostHoc& nul, double T1, double T2,
                                  const Variables<N>& X, const Grupos<N>& G, std::int32_t estudio, int filtro);

// The odds ratio a report row prints for those counts.
double OddsRatioPostHoc(const ConteosTest& t);

// Run flag: 0 normal run (cases against controls), 1 filter run (filter
// controls in the place of the cases). T1 is the case-role count.
template <int N>
void RealizarProcesoPostHoc(const ContextoPostHoc& ctx, const FaltantesPostHoc& nul, double T1, double T2,
                            const Variables<N>& X, const Grupos<N>& G, std::int32_t estudio, int filtro);

// One report row: pairs, direction flag, the variables in parentheses, the
// study tag ("(G%d)" or "(FR G%d)"), then OR, Z and Z2 printed with "%g".
template <int N>
void ImprimePostHoc(FicheroSalida& pfPostHoc, const Variables<N>& X, const Grupos<N>& G, const ConteosTest& t,
                    std::int32_t estudio, int filtro, int direccion);

// The two header lines of the report.
void ImprimeCabeceraFicheroPostHoc(FicheroSalida& pfPostHoc);

}  // namespace trvx
