#pragma once
// The partner test's file, partners.tsv in the run directory: for every
// member variable swept, T(v, g, p) of Companeros.h for its three groups and
// every permutation. UTF-8, lines ending in "\n":
//
//   # trvx partners 1
//   # permutations: <N>                      at least 19
//   # seed: <S>
//   # input <line>                           one per fingerprint line of the inputs,
//                                            as permutations.tsv holds them
//   variable<TAB>group<TAB>permutation<TAB>max_min_Z2
//   <v><TAB><g><TAB><p><TAB><T(v, g, p)>     every swept v with g = 1..3 and p = 1..N,
//                                            sorted by v, then g, then p
//
// v is the variable's number (from 1, as in the result lines), g its
// genotype group 1 to 3. T is printed as the report prints Z2 ("%g"); "nan"
// when no pair of (v, g) had a number in every study, which ranks below
// every figure. The figures depend on N, S and the inputs only, so that one
// file serves a report of any options, and the variables of one file and of
// another of the same N, S and inputs can be merged into the file a single
// run over all of them writes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "permutaciones/Companeros.h"

namespace trvx {

// Fewest permutations of the test: 1/(N + 1) <= 0.05.
inline constexpr std::int32_t kMinPermutacionesCompaneros = 19;

struct FicheroCompaneros {
    std::int32_t permutaciones = 0;  // N
    std::uint64_t semilla = 1;
    std::vector<std::string> entradas;       // the fingerprint lines, without "# input "
    std::vector<MaximosCompanero> maximos;  // ascending variable; 3 * N figures each
};

// Writes `f` at `ruta` under a temporary name renamed at the end, so that a
// failure (or a stop) leaves whatever stood there before as it was. Throws
// ErrorFatal naming the file when it cannot be written.
void EscribirCompaneros(const std::string& ruta, const FicheroCompaneros& f);

// Reads the text of one file; `ruta` names it in messages. Throws ErrorFatal
// naming the file and line (quoting a malformed line by its start) when the
// text is not of this layout, a variable is out of order or lacks a row, or
// N is below 19.
FicheroCompaneros LeerCompaneros(std::string_view texto, const std::string& ruta);
// The same from the file `ruta`: a regular file, lines of at most 64 KiB.
FicheroCompaneros LeerFicheroCompaneros(const std::string& ruta);

// The figures of variable v in `f`, or nullptr when the file lacks it.
const MaximosCompanero* BuscarCompanero(const FicheroCompaneros& f, std::int32_t v);

// `a` and `b` (of one N, seed and inputs) as one file: the variables of
// both, ascending; a variable in both keeps `a`'s figures.
FicheroCompaneros UnirCompaneros(FicheroCompaneros a, FicheroCompaneros b);

}  // namespace trvx
