#pragma once
// Conditional digenic scan: one selected variable paired with every other
// variable of the data set, selected or not, each pair handed to the
// evaluation with the lower variable number first. A pair that the same
// worker already found associated (recorded in pEvitarRepeticiones while
// scanning an earlier selected variable) is not evaluated again.
#include <cstdint>

#include "condicional/TablaRepeticiones.h"
#include "escaneo/Evaluacion.h"
#include "escaneo/Registros.h"

namespace trvx {

// Visits the pairs of `variable` v in the scan's order and calls
// evaluar(X, G), which returns 1 when it wrote a result for the pair:
// 1. partners j = v + 1 .. numVariables, groups (g1 of v, g2 of j) 1..3 each,
//    g1 slowest; a result appends (v, g1, j, g2) to the table;
// 2. partners j = 1 .. v - 1, groups (g1 of j, g2 of v); a pair (j, g1, v, g2)
//    found in the table is skipped, and its result is not recorded;
// with tipo 1 only the pattern (1, 1) of each partner, in both steps.
template <class Evaluar>
void RecorrerCondicionalDigenico(std::int32_t variable, std::int32_t numVariables, std::int32_t tipo,
                                 TablaRepeticiones& pEvitarRepeticiones, Evaluar&& evaluar) {
    const int ultimoGrupo = tipo == 1 ? 1 : 3;
    for (std::int32_t j = variable + 1; j <= numVariables; ++j)
        for (int g1 = 1; g1 <= ultimoGrupo; ++g1)
            for (int g2 = 1; g2 <= ultimoGrupo; ++g2)
                if (evaluar(Variables<2>{variable, j}, Grupos<2>{g1, g2}) == 1)
                    pEvitarRepeticiones.Anadir({variable, g1, j, g2});
    for (std::int32_t j = 1; j < variable; ++j)
        for (int g1 = 1; g1 <= ultimoGrupo; ++g1)
            for (int g2 = 1; g2 <= ultimoGrupo; ++g2)
                if (!pEvitarRepeticiones.Contiene({j, g1, variable, g2}))
                    evaluar(Variables<2>{j, variable}, Grupos<2>{g1, g2});
}

// The scan for one selected variable with the combination evaluation, the
// fuzzy stop flag cleared before each call.
void RealizarCondicionalDigenico(const ContextoEvaluacion& ctx, EstadoTrabajador& estado,
                                 TablaRepeticiones& pEvitarRepeticiones, std::int32_t variable,
                                 std::int32_t numVariables);

}  // namespace trvx
