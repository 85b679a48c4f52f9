/*
 * Builds the fixed context of a worker's evaluations and runs one combination through Evaluador
 * with counts taken directly from the case and control tables. Each run gets its own counter and
 * replay memory, while the Z criterion lives in the worker's EstadoTrabajador and is carried from
 * one run to the next. The context is filled first, then passed unchanged to every run.
 */
#include "escaneo/Evaluacion.h"

#include "escaneo/Evaluador.h"

namespace trvx {

CriterioZ& CriterioDe(const ContextoEvaluacion& ctx, EstadoTrabajador& estado) {
    // A rebuild replaces the old criterion, so a reference returned earlier must not be used after
    // a call with other totals, correction or threshold.
    if (!estado.criterioZ ||
        !estado.criterioZ->Coincide(ctx.casos, ctx.controles, ctx.correccion, ctx.umbralZ2))
        estado.criterioZ =
            std::make_shared<CriterioZ>(ctx.casos, ctx.controles, ctx.correccion, ctx.umbralZ2);
    return *estado.criterioZ;
}

ContextoEvaluacion ContextoEvaluacionDe(const AlmacenGenotipos& tablas, const ParametrosEntrada& p,
                                        const Configuracion& cfg, const FicherosTrabajador& ficheros) {
    ContextoEvaluacion ctx;
    // Only the address is kept, so the tables must outlive the context.
    ctx.tablas = &tablas;
    ctx.casos = p.lngNumIndividuosF;
    ctx.controlesFiltro = p.lngNumIndividuosCF;
    ctx.controles = p.lngNumIndividuosC;
    ctx.tipo = p.intTipoProceso;
    ctx.umbralZ2 = p.dblUmbralZ2;
    ctx.correccion = p.dblCorreccion;
    ctx.numEstudios = p.intNumEstudios;
    ctx.intermedios = cfg.Intermedios();
    ctx.filtro = cfg.Filtro();
    ctx.ficheros = ficheros;
    return ctx;
}

template <int K>
int RealizarProcesoMemoria(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, const Variables<K>& X,
                           const Grupos<K>& G, std::int32_t estudio) {
    ContadorDirecto<K> contador(ctx.tablas->pF, ctx.tablas->pC, X);
    MemoriaFuzzy<K> memo;
    // Intermediate records need the full counts and Z of each test, so the screened criterion,
    // which yields just a verdict, is used only when they are off.
    CriterioZ* criterio = ctx.intermedios ? nullptr : &CriterioDe(ctx, estado);
    Evaluador<K, ContadorDirecto<K>> evaluador(ctx, estado, contador, criterio, memo);
    return ctx.tipo == 0 ? evaluador.Hard(X, G, estudio) : evaluador.Fuzzy(X, estudio);
}

// The template body is visible only here, so a K outside 1 to 5 needs its own instantiation to
// link.
template int RealizarProcesoMemoria<1>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<1>&,
                                       const Grupos<1>&, std::int32_t);
template int RealizarProcesoMemoria<2>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<2>&,
                                       const Grupos<2>&, std::int32_t);
template int RealizarProcesoMemoria<3>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<3>&,
                                       const Grupos<3>&, std::int32_t);
template int RealizarProcesoMemoria<4>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<4>&,
                                       const Grupos<4>&, std::int32_t);
template int RealizarProcesoMemoria<5>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<5>&,
                                       const Grupos<5>&, std::int32_t);

}  // namespace trvx
