#pragma once
// The partner test's file, partners.tsv in the run directory: for every
// member swept, T(m, G, p) of Companeros.h for its group tuples and every
// permutation. UTF-8, lines ending in "\n". Of a pair scan (members of one
// variable):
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
// Of a scan of K = 3 to 5 variables (members of n = K - 1 variables):
//
//   # trvx partners 2
//   # combination size: <K>
//   # permutations: <N>, # seed: <S>, # input <line> as above
//   variable_1<TAB>..<TAB>variable_n<TAB>group_1<TAB>..<TAB>group_n<TAB>permutation<TAB>max_min_Z2
//   <v_1>..<v_n><TAB><g_1>..<g_n><TAB><p><TAB><T(m, G, p)>
//                                            every swept member (v_1 < .. < v_n) with every
//                                            group tuple and p = 1..N, sorted by the
//                                            variables, then the groups, then p
//
// so that a file of one K is never read as another's: the first lines
// differ, and so do the rows' fields.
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

// Why a file's count n of relabellings (`nombre`: "permutations", "draws")
// cannot serve the test: fewer than the test needs, or more than a count
// holds; empty when it can.
std::string FaltaEnCuentaCompaneros(std::uint64_t n, const std::string& nombre);

struct FicheroCompaneros {
    std::int32_t permutaciones = 0;  // N
    std::uint64_t semilla = 1;
    std::int32_t tamano = 2;                 // K, the size of the scan's combinations: 2 to 5
    std::vector<std::string> entradas;       // the fingerprint lines, without "# input "
    std::vector<MaximosCompanero> maximos;  // ascending members of K - 1 variables; 3^(K-1) * N figures each
};

// Writes `f` at `ruta` under a temporary name renamed at the end, so that a
// failure (or a stop) leaves whatever stood there before as it was. Throws
// ErrorFatal naming the file when it cannot be written.
void EscribirCompaneros(const std::string& ruta, const FicheroCompaneros& f);

// Reads the text of one file; `ruta` names it in messages. Throws ErrorFatal
// naming the file and line (quoting a malformed line by its start) when the
// text is not of this layout, a member is out of order or lacks a row, or
// N is below 19.
FicheroCompaneros LeerCompaneros(std::string_view texto, const std::string& ruta);
// The same from the file `ruta`: a regular file, lines of at most 64 KiB.
FicheroCompaneros LeerFicheroCompaneros(const std::string& ruta);

// The figures of variable v in `f`, or nullptr when the file lacks it.
const MaximosCompanero* BuscarCompanero(const FicheroCompaneros& f, std::int32_t v);
// The figures of member m in `f`, or nullptr when the file lacks it.
const MaximosCompanero* BuscarMiembro(const FicheroCompaneros& f, const Miembro& m);

// `a` and `b` (of one N, seed, K and inputs) as one file: the members of
// both, ascending; a member in both keeps `a`'s figures.
FicheroCompaneros UnirCompaneros(FicheroCompaneros a, FicheroCompaneros b);

}  // namespace trvx
