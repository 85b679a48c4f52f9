#pragma once
// How many individuals each study really holds. The study files of an
// imported run all have the largest study's size (lines 7 to 9), a smaller
// study's lines padded with missing genotypes; the import's individuals.tsv
// (a header row, then study, group F, C or CF, position, FID, IID) tells the
// individuals of each study and group.
#include <cstdint>
#include <string>
#include <vector>

#include "control/ParametrosEntrada.h"

namespace trvx {

struct TamanosEstudios {
    // Element s - 1 for study s: cases, controls, filter controls.
    std::vector<std::int64_t> casos, controles, filtro;
};

// The sizes of the study files, the same for every study.
TamanosEstudios TamanosDeFicheros(const ParametrosEntrada& p);

// Reads `ruta`; throws ErrorFatal naming the file and line when the header
// is missing (an empty file would give every study no individuals), a row
// is malformed, names a study outside 1..p.intNumEstudios or a group other
// than F, C and CF, or when a study and group hold more individuals than its
// study file (the file belongs to another run).
TamanosEstudios LeerTamanosEstudios(const std::string& ruta, const ParametrosEntrada& p);

// True when every study has the same number in `v`.
bool TodosIguales(const std::vector<std::int64_t>& v);
// The numbers of `v` study by study ("64, 52"), their range ("40 to 64")
// beyond eight studies, or the one number when all are equal.
std::string TextoPorEstudio(const std::vector<std::int64_t>& v);

}  // namespace trvx
