#pragma once
// The permutations file, permutations.tsv (a part of a job array writes
// permutations.part-K-of-N.tsv with its own rows), UTF-8, lines ending in
// "\n":
//
//   # trvx permutations 1
//   # analysis: <what was scanned, in words>
//   # permutations: <N>
//   # seed: <S>
//   # part: <K> of <parts>                    part files only
//   # studies: <studies>
//   # groups per permutation: <C(V, K) * 3^K>
//   # input <line>                            one per fingerprint line of the inputs
//   permutation<TAB>max_min_Z2
//   <p><TAB><T_p>                             p ascending (a part: its own p only)
//
// T_p is printed as the report prints Z2 ("%g"); "nan" when no group had a
// number in every study.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trvx {

struct CabeceraPermutaciones {
    std::string analisis;
    std::int32_t permutaciones = 0;
    std::uint64_t semilla = 1;
    std::int32_t parte = 1, numPartes = 1;  // a part file when numPartes > 1
    std::int32_t estudios = 1;
    std::string grupos;  // groups per permutation, in decimal digits
    std::string huella;  // fingerprint lines of the inputs, each ending in "\n"
};

// "permutations.tsv", or "permutations.part-K-of-N.tsv" for part K of N > 1.
std::string NombreFicheroPermutaciones(std::int32_t parte, std::int32_t numPartes);

// C(V, K) * 3^K in decimal digits, exactly.
std::string GruposPorPermutacion(std::int64_t V, int K);

// Writes the file at `ruta`, whole or not at all; throws ErrorFatal naming
// it when it cannot be written. `filas` are (p, T_p) in ascending p.
void EscribirPermutaciones(const std::string& ruta, const CabeceraPermutaciones& c,
                           const std::vector<std::pair<std::int32_t, double>>& filas);

// The file as read back.
struct FicheroPermutaciones {
    std::uint64_t permutaciones = 0;  // N
    std::uint64_t semilla = 0;
    std::uint64_t parte = 0, partes = 0;  // both 0 in the whole file
    std::uint64_t estudios = 0;
    std::string analisis, grupos;       // as written
    std::vector<std::string> entradas;  // the "# input " lines, without that
    std::vector<double> maximos;        // T_p of the file's permutations, in order
};

// Reads the text of one file; `ruta` names it in messages. Throws ErrorFatal
// naming the file and line when the text is not of this layout, or its rows
// are out of order, missing or more than N.
FicheroPermutaciones LeerPermutaciones(std::string_view texto, const std::string& ruta);
// The same from the file `ruta` (a regular file, lines of at most 64 KiB).
FicheroPermutaciones LeerFicheroPermutaciones(const std::string& ruta);
// The whole run's file `ruta`; throws ErrorFatal, besides, when it holds a
// part only.
FicheroPermutaciones LeerPermutacionesEnteras(const std::string& ruta);

// The permutations of a run split into parts, as one whole file.
struct PartesPermutaciones {
    FicheroPermutaciones fichero;  // as the whole run's file would hold them
    std::string ruta;              // the parts, for messages: "<dir>permutations.part-K-of-P.tsv"
};

// Every part file of one split run in the directory `dir` (a path ending in
// '/'), joined; nullopt when there is none. Throws ErrorFatal naming the file
// when a part is missing, parts of different runs are mixed, or a part is
// malformed or says it is another part.
std::optional<PartesPermutaciones> LeerPartesPermutaciones(const std::string& dir);

}  // namespace trvx
