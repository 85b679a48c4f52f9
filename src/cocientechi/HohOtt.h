#pragma once
// Evaluation of one pair of variables in the chi-square ratio scan, and the
// records of that scan.
//
// Per study, the three-by-three genotype tables of the pair in the cases and
// in the controls each give a Pearson chi-square; the ratio of the larger to
// the smaller must reach the threshold in every study for the pair to be
// written. Individuals 1..N of each table are counted.
#include <cstdint>

#include "cocientechi/CeldasPar.h"
#include "datos/AlmacenGenotipos.h"
#include "salida/FicheroSalida.h"

namespace trvx {

// The larger chi-square must reach this value for a ratio to be computed
// (the 0.90 quantile, to two decimals, of the chi-square with 4 degrees of
// freedom).
inline constexpr double kMinimoChiHohOtt = 7.78;
// Ratio that was not computed.
inline constexpr double kMarcaNoCalculado = -666;

// Pearson chi-square of a three-by-three table: the nine cell terms
// ((Ri * Cj) / N - Oij)^2 / ((Cj / N) * Ri), summed in row-major order.
double ChiCuadradoTabla(const CeldasPar& t);

// Ratio of the larger chi-square to the smaller, or the marker when the
// larger is below kMinimoChiHohOtt. xF is the cases' value, xC the controls'.
double CocienteHohOtt(double xF, double xC);

// The three figures of one pair in one study: the chi-square of the cases,
// of the controls, and their ratio (or the marker).
struct FigurasHohOtt {
    double xF = 0, xC = 0, cociente = 0;
};
FigurasHohOtt EvaluarEstudioHohOtt(const AlmacenGenotipos& tablas, std::int32_t primera, std::int32_t segunda,
                                   std::int32_t estudio);

// What stays fixed for every pair a worker evaluates. The individual counts
// are those of the tables themselves.
struct ContextoHohOtt {
    const AlmacenGenotipos* tablas = nullptr;
    double umbral = 0;                     // threshold on the ratio
    std::int32_t numEstudios = 1;
    FicheroSalida* intermedios = nullptr;  // null when intermediates are off
    FicheroSalida* resultados = nullptr;
};

// Evaluates the pair (primera < segunda) from study `estudio` on: one
// intermediate record per study evaluated, and the result record when the
// ratio reaches the threshold in every study.
void RealizarProcesoHohOtt(const ContextoHohOtt& ctx, std::int32_t primera, std::int32_t segunda,
                           std::int32_t estudio = 1);

void ImprimeCabeceraFicheroHO(FicheroSalida& intermedios);
void ImprimeResultadosIntermediosHohOtt(std::int32_t primera, std::int32_t segunda, double xF, double xC,
                                        double cociente, FicheroSalida& intermedios, std::int32_t estudio);
void GuardaDatosHohOtt(std::int32_t primera, std::int32_t segunda, FicheroSalida& resultados);

}  // namespace trvx
