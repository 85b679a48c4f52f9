#pragma once
// Whether the results of a run directory are whole: what the run records in
// the output directory say of the run that wrote them. A report of results
// that are still being written, that a stopped, failed or killed run left,
// that lack a part, or that other inputs made, is refused.
#include <cstdint>
#include <set>
#include <string>

#include "informe/corrida/CorridaInforme.h"

namespace trvx {

// The "#" line of report.tsv on the run's state ("run state: finished", or
// the unfinished parts and workers, or that no record says).
struct EstadoCorrida {
    std::string linea;
    bool inacabada = false;  // reported with --unfinished although not whole
    std::set<std::int32_t> pendientes;  // workers that did not finish, whose files are left out
};

// Reads the records of c's output directory. Throws ErrorFatal (status 1)
// with the reason when a run still holds a record (giving its pid), when a
// record's inputs differ from the inputs now (naming the file that changed),
// when a record is not one, and, unless `inacabada` (--unfinished), when the
// run or a part did not finish (naming the part and how it ended). A
// directory with no record is reported, its state unknown.
EstadoCorrida ComprobarEstadoCorrida(const CorridaInforme& c, bool inacabada);

// The prefix of the state line of an unfinished run, which the page shows
// at its top as well.
inline constexpr const char* kPrefijoInacabada = "unfinished run: ";

}  // namespace trvx
