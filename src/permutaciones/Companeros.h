#pragma once
// The partner test's sweeps: for a member variable v, relabel cases and
// controls within each of v's own genotypes, study by study, and find how
// strong v's best partner gets. The relabelling is part of partners.tsv's
// meaning, so that anyone can make it again from the seed alone:
//
// - for study s (1-based), the individuals of F<s> then of C<s>, in file
//   order, that hold at least one code other than 0 (as for the plain
//   permutations: an individual missing everywhere keeps its group), split
//   into five strata c by their code at v: 0 (missing), 1, 2, 3, and 4 for
//   the codes 4 to 9;
// - each stratum shuffled by Fisher-Yates (for j from n - 1 down to 1, swap
//   items j and next() mod (j + 1)) with next() SplitMix64 from the state
//   (S * 0x9E3779B97F4A7C15) XOR (p * 0xBF58476D1CE4E5B9) XOR
//   (s * 0x94D049BB133111EB) XOR (v * 0xD1B54A32D192ED03) XOR
//   (c * 0x8CB92BA72F3D8DD7), mod 2^64;
// - the first positions of each stratum, as many as it holds cases, become
//   its cases; the rest its controls.
//
// T(v, g, p) is then the largest weakest-study Z2 of the pair (v g, u h)
// over every other variable u and group h of u, with the run's correction:
// the min_Z2 such a pair's result row would show, whatever threshold and
// filter. NaN when no such pair has a number in every study.
#include <cstdint>
#include <functional>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "permutaciones/Barajado.h"

namespace trvx {

// The generator of stratum c of study s for member v in permutation p.
SplitMix64 GeneradorCompanero(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, std::uint64_t v,
                              std::uint64_t c);

// What the sweeps read: the run's loaded case and control tables (the
// filter controls play no part) and the Z test's settings.
struct TablasCompaneros {
    const AlmacenGenotipos* tablas = nullptr;
    double T1 = 0, T2 = 0;  // individuals per case and per control table (lines 7, 8)
    double correccion = 0;  // line 10
};

// One member variable's figures: T(v, g, p) is maximos[(g - 1) * N + (p - 1)].
struct MaximosCompanero {
    std::int32_t variable = 0;  // 1-based
    std::vector<double> maximos;
};

// T(v, g, p) for g = 1..3 and p = 1..N of every variable of `variables`
// (1-based, ascending, distinct), in that order. Variables x permutations
// are spread over `procesadores` threads (at least 1); the figures never
// depend on how many. `progreso`, when set, is called now and then from the
// calling thread with the (variable, permutation) sweeps done and their
// total. Throws std::bad_alloc.
std::vector<MaximosCompanero> CalcularMaximosCompaneros(
    const TablasCompaneros& tablas, const std::vector<std::int32_t>& variables, std::int32_t N,
    std::uint64_t semilla, int procesadores,
    const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso = {});

}  // namespace trvx
