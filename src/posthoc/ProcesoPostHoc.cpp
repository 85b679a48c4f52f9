/*
 * Turns the run-time combination order into a compile-time size N (order 0 gives one variable,
 * order 4 gives five) and evaluates the listed variable combinations over all 3^N genotype groups.
 * Tables, sample counts and the open report travel together in one context that the evaluation
 * templates receive. The direction stage then needs both the finished report and the list returned
 * here, so the two stages must run in this order.
 */
#include "posthoc/ProcesoPostHoc.h"

#include "control/ErrorFatal.h"
#include "datos/AlmacenGenotipos.h"
#include "posthoc/CargarVariablesPostHoc.h"
#include "posthoc/EvaluacionPostHoc.h"
#include "posthoc/EvaluarDirecciones.h"
#include "salida/FicheroSalida.h"

namespace trvx {

namespace {

template <int N>
Variables<N> VariablesDe(const CombinacionPostHoc& e) {
    Variables<N> X;
    for (std::size_t i = 0; i < N; ++i) X[i] = e.pares[i].lngVariable;
    return X;
}

// Every group combination of one variable combination, normal run then
// filter run for each.
template <int N>
void EvaluarCombinacion(const ContextoPostHoc& ctx, const Variables<N>& X) {
    // Depends on the variables only, so it is computed once and shared by every group combination
    // and by both runs.
    const FaltantesPostHoc nul = CalcularFaltantesPostHoc<N>(ctx, X);
    Grupos<N> G;
    G.fill(1);
    for (;;) {
        RealizarProcesoPostHoc<N>(ctx, nul, ctx.nF, ctx.nC, X, G, 1, 0);
        if (ctx.filtro) RealizarProcesoPostHoc<N>(ctx, nul, ctx.nCF, ctx.nC, X, G, 1, 1);
        // Counts like an odometer with digits 1..3, last position fastest: for N = 2, (1,3) resets
        // to (1,1) and then steps to (2,1). After (3,3) every digit has been reset and i is -1,
        // which ends the loop.
        int i = N - 1;
        while (i >= 0 && G[static_cast<std::size_t>(i)] == 3) G[static_cast<std::size_t>(i--)] = 1;
        if (i < 0) break;
        ++G[static_cast<std::size_t>(i)];
    }
}

template <int N>
void EvaluarLista(const ContextoPostHoc& ctx, const ListaPostHoc& lista) {
    for (std::size_t e = 0; e < lista.pPH.size(); ++e) {
        const Variables<N> X = VariablesDe<N>(lista.pPH[e]);
        // Only neighbours are compared, so equal variables further apart in the list are evaluated
        // again.
        if (e > 0 && VariablesDe<N>(lista.pPH[e - 1]) == X) continue;
        EvaluarCombinacion<N>(ctx, X);
    }
}

}  // namespace

ListaPostHoc ProcesoPostHoc(const ParametrosEntrada& p, const Configuracion& cfg) {
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "TRVX Error Resize Array");
    ListaPostHoc lista = frmCargarVariablesPostHoc(cfg, p.intOrdenCombinacion, p.lngNumVariables);

    const std::string ruta = cfg.strRutaSalida + "PosHoc.txt";
    FicheroSalida pfPostHoc;
    if (!pfPostHoc.Abrir(ruta)) throw ErrorFatal("TRVX error", "cannot create " + ruta + ": " + pfPostHoc.Razon());
    ImprimeCabeceraFicheroPostHoc(pfPostHoc);

    ContextoPostHoc ctx;
    ctx.tablas = &tablas;
    ctx.nF = p.lngNumIndividuosF;
    ctx.nC = p.lngNumIndividuosC;
    ctx.nCF = p.lngNumIndividuosCF;
    ctx.k = p.dblCorreccion;
    ctx.S = p.intNumEstudios;
    ctx.filtro = cfg.Filtro();
    ctx.pfPostHoc = &pfPostHoc;
    switch (p.intOrdenCombinacion) {
        case 0: EvaluarLista<1>(ctx, lista); break;
        case 1: EvaluarLista<2>(ctx, lista); break;
        case 2: EvaluarLista<3>(ctx, lista); break;
        case 3: EvaluarLista<4>(ctx, lista); break;
        case 4: EvaluarLista<5>(ctx, lista); break;
        default: break;  // any other order: the header only
    }
    // Closed before returning, because EvaluarDirecciones reads this report back from disk.
    pfPostHoc.Cerrar();
    return lista;
}

void EjecutarPostHoc(const ParametrosEntrada& p, const Configuracion& cfg) {
    const ListaPostHoc lista = ProcesoPostHoc(p, cfg);
    EvaluarDirecciones(cfg, lista, p.intOrdenCombinacion, p.intNumEstudios);
}

}  // namespace trvx
