#pragma once
// p_add's file, additive.tsv in the run directory: for every pair of
// variables whose rows were tested against the main-effects model,
// T_b(v, g) of Aditivo.h for both variables, their three groups and every
// draw. UTF-8, lines ending in "\n":
//
//   # trvx additive 1
//   # draws: <N>                             at least 19, the N of partners.tsv
//   # seed: <S>
//   # input <line>                           one per fingerprint line of the inputs,
//                                            as partners.tsv holds them
//   variable_1<TAB>variable_2<TAB>draw<TAB>T1_group1<TAB>T1_group2<TAB>T1_group3<TAB>T2_group1<TAB>T2_group2<TAB>T2_group3
//   <v1><TAB><v2><TAB><b><TAB><six figures>  every pair with figures, b = 1..N
//   <v1><TAB><v2><TAB>NA<TAB><reason>        a pair without: why (its model has no
//                                            fit, or a draw could not keep the cases)
//
// sorted by v1, then v2, then b. v1 and v2 are the row's variables in its
// order (from 1, as in the result lines); T1_group<g> is T_b(v1, g) and
// T2_group<g> is T_b(v2, g), printed as the report prints Z2 ("%g"); "nan"
// when no pair of that variable and group had a number in every study. The
// figures depend on N, S and the inputs only, so that files of the same
// N, S and inputs can be merged into the file a single run over all their
// pairs writes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "permutaciones/Aditivo.h"

namespace trvx {

struct FicheroAditivo {
    std::int32_t sorteos = 0;  // N
    std::uint64_t semilla = 1;
    std::vector<std::string> entradas;  // the fingerprint lines, without "# input "
    std::vector<FigurasAditivo> pares;  // ascending (v1, v2); 6 * N figures each, or a reason
};

// Writes `f` at `ruta` under a temporary name renamed at the end. Throws
// ErrorFatal naming the file when it cannot be written.
void EscribirAditivo(const std::string& ruta, const FicheroAditivo& f);

// Reads the text of one file; `ruta` names it in messages. Throws ErrorFatal
// naming the file and line when the text is not of this layout, a pair is
// out of order or lacks a draw, or N is below 19.
FicheroAditivo LeerAditivo(std::string_view texto, const std::string& ruta);
// The same from the file `ruta`: a regular file, lines of at most 64 KiB.
FicheroAditivo LeerFicheroAditivo(const std::string& ruta);

// The figures of the pair (v1, v2) in `f`, or nullptr when the file lacks it.
const FigurasAditivo* BuscarAditivo(const FicheroAditivo& f, std::int32_t v1, std::int32_t v2);

// `a` and `b` (of one N, seed and inputs) as one file: the pairs of both,
// ascending; a pair in both keeps `a`'s figures.
FicheroAditivo UnirAditivo(FicheroAditivo a, FicheroAditivo b);

}  // namespace trvx
