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
#include <string>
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

}  // namespace trvx
