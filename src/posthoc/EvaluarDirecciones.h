#pragma once
// Same-direction evaluation: reads "PosHoc.txt" back, takes its rows in
// blocks of S (one evaluation over studies 1..S), and writes to
// "VarResMismaDireccion.txt" the pair (variables, groups) of every block whose
// direction flags are all equal and whose pair is on the post-hoc list. The
// output lines have the post-hoc list layout, so they can serve as the list
// of a further run of the same order.
#include <cstdint>
#include <string_view>
#include <vector>

#include "control/ParametrosEntrada.h"
#include "posthoc/CombinacionPostHoc.h"

namespace trvx {

// One report row: its first N pairs and its direction flag (token 2N).
struct FilaDireccion {
    CombinacionPostHoc pares;
    std::int32_t intDireccion = 0;
};

// The pairs of the first `cuenta` list entries, for lookup by EsEstratoPositivo.
class IndicePostHoc {
public:
    IndicePostHoc(const ListaPostHoc& lista, std::int64_t cuenta, std::int32_t intOrdenCombinacion);
    bool Contiene(const CombinacionPostHoc& pares) const;

private:
    std::vector<CombinacionPostHoc> claves_;  // sorted, pairs beyond N cleared
    int N_ = 0;
};

// 1 when some indexed entry has the same variable and group as `fila` in each
// of the first N pairs, -1 otherwise (always -1 for an order outside 0..4).
int EsEstratoPositivo(const IndicePostHoc& indice, const CombinacionPostHoc& fila);

// Parses one report row (split at blanks; a token without digits reads as 0).
FilaDireccion LeerFilaDireccion(std::string_view linea, std::int32_t intOrdenCombinacion);

// Throws ErrorFatal("TRVX Error", ...) when the report cannot be opened or the
// output cannot be created. The report is read one block at a time. A last
// block with fewer than S rows is not evaluated. The output file is written
// even when nothing is selected.
void EvaluarDirecciones(const Configuracion& cfg, const ListaPostHoc& lista, std::int32_t intOrdenCombinacion,
                        std::int32_t intNumEstudios);

}  // namespace trvx
