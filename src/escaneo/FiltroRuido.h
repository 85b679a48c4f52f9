#pragma once
// Noise filter: a result of the evaluation is judged once more between the
// study's controls (first group of the test, ctx.controles individuals) and
// its filter controls (second group, ctx.controlesFiltro individuals), study
// by study, with the same Z test and threshold. A difference rejects the
// result (filter-error file), none confirms it (filter-OK file).
//
// Hard kind (ctx.tipo 0): the one group G. Fuzzy kind (any other tipo): all
// 3^K groups; G is not used. Called by the evaluation with estudio 1, after
// it has cleared intImpresionFuzzy, just before it writes its own result.
#include <cstdint>

#include "escaneo/Evaluacion.h"

namespace trvx {

template <int K>
void AplicarFiltroRuido(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, const Variables<K>& X,
                        const Grupos<K>& G, std::int32_t estudio = 1);

}  // namespace trvx
