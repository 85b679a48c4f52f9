#pragma once
// The partner test's sweeps: for a member (K - 1 variables of a row of K,
// one variable for a pair), relabel cases and controls within each of the
// member's joint genotypes, study by study, and find how strong the member's
// best partner gets. The relabelling is part of partners.tsv's meaning, so
// that anyone can make it again from the seed alone:
//
// - for study s (1-based), the individuals of F<s> then of C<s>, in file
//   order, that hold at least one code other than 0 (as for the plain
//   permutations: an individual missing everywhere keeps its group), split
//   into strata c by their joint code at the member's variables v_1 < ... <
//   v_n: c = sum over i of code_i * 5^(i - 1), with code_i 0 (missing), 1,
//   2, 3, and 4 for the codes 4 to 9 (for one variable: its code);
// - each stratum shuffled by Fisher-Yates (for j from n - 1 down to 1, swap
//   items j and next() mod (j + 1)) with next() SplitMix64 from the state
//   (S * 0x9E3779B97F4A7C15) XOR (p * 0xBF58476D1CE4E5B9) XOR
//   (s * 0x94D049BB133111EB) XOR (c * 0x8CB92BA72F3D8DD7) XOR the XOR over
//   i of (v_i * M_i), mod 2^64, where M_1 = 0xD1B54A32D192ED03,
//   M_2 = 0xA0761D6478BD642F, M_3 = 0xE7037ED1A0B428DB and
//   M_4 = 0x8EBC6AF09C88C6E3;
// - the first positions of each stratum, as many as it holds cases, become
//   its cases; the rest its controls.
//
// This keeps everything about the member: its own joint effect, any
// interaction within it, and the chance part of its counts; it breaks only
// what other variables add. T(m, G, p) is then the largest weakest-study Z2
// of the combination of the member's group tuple G with any variable u
// outside it and any group h of u, with the run's correction: the min_Z2
// such a combination's result row would show, whatever threshold and
// filter. NaN when no such combination has a number in every study. One
// relabelling serves all 3^n group tuples of the member, so a member of n
// variables costs about 3^(n - 1) times the sweep of one variable.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "permutaciones/Barajado.h"

namespace trvx {

// A member: its variables (1-based, ascending, distinct), 1 to 4 of them.
using Miembro = std::vector<std::int32_t>;
inline constexpr std::size_t kMaxVariablesMiembro = 4;

// The generator of stratum c of study s for the member of the one variable
// v in permutation p.
SplitMix64 GeneradorCompanero(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, std::uint64_t v,
                              std::uint64_t c);
// The generator of stratum c (the joint code) of study s for member m in
// permutation p.
SplitMix64 GeneradorMiembro(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, const Miembro& m,
                            std::uint64_t c);

// The group tuples of a member of n variables: 3^n.
constexpr std::size_t GruposMiembro(std::size_t n) {
    std::size_t r = 1;
    for (std::size_t i = 0; i < n; ++i) r *= 3;
    return r;
}

// What the sweeps read: the run's loaded case and control tables (the
// filter controls play no part) and the Z test's settings.
struct TablasCompaneros {
    const AlmacenGenotipos* tablas = nullptr;
    double T1 = 0, T2 = 0;  // individuals per case and per control table (lines 7, 8)
    double correccion = 0;  // line 10
};

// One member's figures: T(m, G, p) is maximos[t * N + (p - 1)], t the index
// of the group tuple G = (g_1 .. g_n) in lexicographic order (for one
// variable: g - 1).
struct MaximosCompanero {
    std::int32_t variable = 0;  // the member's first variable (1-based)
    std::vector<double> maximos;
    std::vector<std::int32_t> otras;  // its further variables, ascending; none for a member of one

    Miembro Variables() const {
        Miembro m{variable};
        m.insert(m.end(), otras.begin(), otras.end());
        return m;
    }
    std::size_t Grupos() const { return GruposMiembro(1 + otras.size()); }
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

// The same for members of one size (1 to 4 variables each, fewer than the
// tables hold): T(m, G, p) for every group tuple G and p = 1..N of every
// member of `miembros` (distinct), in that order, spread as above over
// members x permutations.
std::vector<MaximosCompanero> CalcularMaximosMiembros(
    const TablasCompaneros& tablas, const std::vector<Miembro>& miembros, std::int32_t N, std::uint64_t semilla,
    int procesadores, const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso = {});

}  // namespace trvx
