#pragma once
// The permutations of a run as the report reads them, and the family-wise
// p-value of a row.
//
// permutations.tsv (or the part files permutations.part-K-of-P.tsv of a run
// split into P parts; their layout and reader are in
// permutaciones/FicheroPermutaciones.h) holds, for every permutation
// p = 1..N of cases and controls within the studies, T_p: the largest
// weakest-study Z2 over every combination and genotype group tested. "nan"
// (a permutation in which no group has a number in every study) ranks below
// every figure.
//
// A row's p_fwer = (1 + the permutations whose printed T_p >= the row's
// printed min_Z2) / (N + 1): both sides are compared as printed, so that
// anyone can check a row against the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/PermutacionesCorrida.h"

namespace trvx {

// The maxima of N permutations, and what they make of a row's figure.
class MaximosPermutados {
public:
    MaximosPermutados(const std::vector<double>& maximos, std::uint64_t semilla);
    std::uint64_t N() const { return n_; }
    std::uint64_t Semilla() const { return semilla_; }
    // p_fwer of a row whose weakest-study figure is `minZ2`; 1 when it is
    // NaN (below every figure, every permutation reaches it).
    double Pfwer(double minZ2) const;
    // p_fwer <= 0.05.
    bool Familiar5(double minZ2) const;
    // X, the level of "min_Z2 >= X": a printed figure reaches it exactly when
    // its p_fwer <= 0.05. nullopt when no figure can (N below 19, or
    // permutations at infinity).
    std::optional<double> Nivel5() const;
    // "permutations: N (seed S); family-wise 5%: min_Z2 >= X", or, out of
    // reach, what the smallest p_fwer is.
    std::string Linea() const;
    // The maxima that are numbers (inf among them), largest first.
    const std::vector<double>& Numeros() const { return numeros_; }

private:
    // Permutations whose printed maximum >= x.
    std::uint64_t Alcanzan(double x) const;

    std::uint64_t n_ = 0, semilla_ = 0;
    std::vector<double> numeros_;  // the maxima that are numbers, largest first
};

// A figure as the report prints it, and that text read back.
std::string TextoFigura(double x);
double FiguraImpresa(double x);
// The next figure that the report can print above, and below, a printed
// figure t > 0 (six significant digits).
double SiguienteFiguraImpresa(double t);
double AnteriorFiguraImpresa(double t);

// The permutations of the run in c.dir (see LeerPermutacionesCorrida),
// nullopt when there is none, as the rows' figures use them.
std::optional<MaximosPermutados> CargarPermutaciones(const CorridaInforme& c);

}  // namespace trvx
