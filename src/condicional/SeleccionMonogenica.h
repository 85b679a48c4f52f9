#pragma once
// Selection stage of the conditional analysis: each variable is tested on its
// own, study by study and genotype group by group, against case status. The
// variables associated in at least one study form the selected list.
#include <cstdint>
#include <vector>

#include "datos/AlmacenGenotipos.h"

namespace trvx {

// The selected variables, in increasing order of their numbers. The scans
// address them by 1-based position: position p is PVariables[p - 1].
struct SeleccionCondicional {
    std::vector<std::int32_t> PVariables;
    std::int32_t intNumVariablesSeleccionadas = 0;
};

// 1 when `variable` reaches Z * Z >= umbral for some group 1..3 in some study
// from `estudio` to `numEstudios`, else 0. For one variable a carrier has the
// group's code and a missing individual has code 0 (codes 4..9 are neither).
// Stops at the first passing test. A Z that is not a number never passes.
// Precondition: the case and control tables of those studies are loaded, with
// `casos` and `controles` individuals.
int RealizarMonogenicoCondicional(const AlmacenGenotipos& tablas, double casos, double controles,
                                  std::int32_t variable, double umbral, double correccion, std::int32_t estudio,
                                  std::int32_t numEstudios);

}  // namespace trvx
