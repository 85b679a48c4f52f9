/*
 * Joins the combination walk of RecorrerSimultaneo to the evaluation RealizarProcesoMemoria: the
 * walk picks the members and groups, and the callback passes them on with the worker's context and
 * state.
 */
#include "condicional/EscaneoSimultaneo.h"

namespace trvx {

template <int K>
void RealizarSimultaneo(const ContextoEvaluacion& ctx, EstadoTrabajador& estado,
                        const std::vector<std::int32_t>& PVariables, std::int32_t posicion,
                        std::int32_t numSeleccionadas) {
    RecorrerSimultaneo<K>(PVariables, posicion, numSeleccionadas, ctx.tipo,
                          [&](const Variables<K>& X, const Grupos<K>& G) {
                              // One estado serves the whole walk, so a flag left set by one
                              // combination would still be set when the next is evaluated.
                              estado.mvarControldeImpresionFuzzy = 0;
                              RealizarProcesoMemoria<K>(ctx, estado, X, G);
                          });
}

// The template body is in this source, so callers elsewhere link against these instantiations; a
// new K needs one here.
template void RealizarSimultaneo<2>(const ContextoEvaluacion&, EstadoTrabajador&, const std::vector<std::int32_t>&,
                                    std::int32_t, std::int32_t);
template void RealizarSimultaneo<3>(const ContextoEvaluacion&, EstadoTrabajador&, const std::vector<std::int32_t>&,
                                    std::int32_t, std::int32_t);
template void RealizarSimultaneo<4>(const ContextoEvaluacion&, EstadoTrabajador&, const std::vector<std::int32_t>&,
                                    std::int32_t, std::int32_t);
template void RealizarSimultaneo<5>(const ContextoEvaluacion&, EstadoTrabajador&, const std::vector<std::int32_t>&,
                                    std::int32_t, std::int32_t);

}  // namespace trvx
