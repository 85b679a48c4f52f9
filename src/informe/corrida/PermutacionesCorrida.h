#pragma once
// The permutations of a run as the report finds them in its directory, held
// to the run: made from the same inputs, of the same studies, for the kind
// of scan that permutations cover.
#include <optional>
#include <string>
#include <vector>

#include "informe/corrida/CorridaInforme.h"
#include "permutaciones/FicheroPermutaciones.h"

namespace trvx {

// The fingerprint of the inputs that a batch run in c.dir takes, one line
// each: what the "# input" lines of the files made from the run hold.
std::vector<std::string> HuellaCorrida(const CorridaInforme& c);

// The permutations of the run in c.dir: permutations.tsv, or without it every
// part file of one split run, joined; nullopt when there is none. Throws
// ErrorFatal naming the file when it belongs to other inputs (its fingerprint
// is not the one a batch run in c.dir takes), when a part is missing or parts
// of different runs are mixed, when a file is malformed, and when the run is
// not the hard kind of the combination scan.
std::optional<FicheroPermutaciones> LeerPermutacionesCorrida(const CorridaInforme& c);

}  // namespace trvx
