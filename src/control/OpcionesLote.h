#pragma once
// Options of the batch run (`trvx [options]`): with none, the batch runs
// exactly as the parameters file says.
//
//   --part K/N          run only the workers dealt to part K of N (1 <= K <= N)
//   --checkpoint FILE   record finished workers in FILE; skip those already
//                       recorded when the same run is started again
//   --max-workers N     at most N worker processes at once (default: the
//                       processors this process may run on)
//   --permutations N    instead of the scan's results, the permutations file:
//                       the largest weakest-study Z2 of N relabellings of
//                       cases and controls (hard combination scan only)
//   --seed S            the seed of those relabellings (default 1)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trvx {

struct OpcionesLote {
    std::int32_t parte = 1;     // K of --part K/N
    std::int32_t numPartes = 1;  // N of --part K/N
    std::optional<std::string> puntoControl;
    std::int32_t maxTrabajadores = 0;  // 0: the processors available
    std::int32_t permutaciones = 0;    // 0: the analysis itself, no permutations
    std::uint64_t semilla = 1;
};

// The value of a --seed: an unsigned 64-bit whole number, decimal digits
// only; anything else throws ErrorUso with `uso`.
std::uint64_t LeerSemilla(const std::string& texto, const std::string& uso);

// Parses the words after the program name; throws ErrorUso on misuse.
// `conPartes` false refuses --part (the MPI program deals to its ranks).
OpcionesLote AnalizarOpcionesLote(const std::vector<std::string>& args, bool conPartes = true);

}  // namespace trvx
