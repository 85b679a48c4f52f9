/*
 * Joins the conditional scan's pair traversal to the two-variable evaluation, whose return value
 * decides whether a pair with a higher partner enters the repetition table.
 */
#include "condicional/EscaneoCondicional.h"

namespace trvx {

void RealizarCondicionalDigenico(const ContextoEvaluacion& ctx, EstadoTrabajador& estado,
                                 TablaRepeticiones& pEvitarRepeticiones, std::int32_t variable,
                                 std::int32_t numVariables) {
    RecorrerCondicionalDigenico(variable, numVariables, ctx.tipo, pEvitarRepeticiones,
                                [&](const Variables<2>& X, const Grupos<2>& G) {
                                    // estado outlives the call, so a stop set by one pattern would
                                    // otherwise carry over to the next.
                                    estado.mvarControldeImpresionFuzzy = 0;
                                    return RealizarProcesoMemoria<2>(ctx, estado, X, G);
                                });
}

}  // namespace trvx
