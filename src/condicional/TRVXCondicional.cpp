/*
 * Runs the conditional analysis from loading the tables to reporting failed workers. A selection
 * stage first reduces the variables to those associated on their own, and the coordination shares
 * that list. Then one of two scans is dealt out in ranges: the simultaneous one walks positions of
 * the selected list, the conditional one walks variable numbers and skips those not selected. Both
 * go through LanzarTrabajadores, which gives each worker its own files.
 */
#include "condicional/TRVXCondicional.h"

#include <cstdio>
#include <string>
#include <vector>

#include "condicional/EscaneoCondicional.h"
#include "condicional/EscaneoSimultaneo.h"
#include "condicional/FicherosCondicional.h"
#include "condicional/SeleccionMonogenica.h"
#include "control/ErrorFatal.h"
#include "control/LimitesProcesos.h"
#include "control/MarcaTiempo.h"
#include "control/Trabajadores.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Evaluacion.h"
#include "reparto/Reparto.h"
#include "salida/FicheroSalida.h"

namespace trvx {

namespace {

// Selection stage, in the driver process: every variable tested on its own;
// with `escribir` the selected numbers go to ResCondicional.txt ("%d\n"
// each), which is closed before this returns.
SeleccionCondicional Seleccionar(const AlmacenGenotipos& tablas, const ParametrosEntrada& p,
                                 const Configuracion& cfg, bool escribir) {
    const std::string ruta = cfg.strRutaSalida + "ResCondicional.txt";
    FicheroSalida lista;
    // Without `escribir` the file is never opened, and the list is built in memory alone.
    if (escribir && !lista.Abrir(ruta))
        throw ErrorFatal("TRVX Error ResCondicional", "cannot open " + ruta + ": " + lista.Razon());
    SeleccionCondicional sel;
    sel.PVariables.reserve(static_cast<std::size_t>(p.lngNumVariables) + 1);
    for (std::int32_t v = 1; v <= p.lngNumVariables; ++v) {
        // The test covers studies 1 to intNumEstudios; a variable that passes in one of them
        // enters the list once, however many others it passes in.
        if (RealizarMonogenicoCondicional(tablas, p.lngNumIndividuosF, p.lngNumIndividuosC, v,
                                          p.dblUmbralZ2Monogenico, p.dblCorreccion, 1, p.intNumEstudios) == 1) {
            if (escribir) {
                lista.Entero(v);
                lista.Caracter('\n');
            }
            sel.PVariables.push_back(v);
            ++sel.intNumVariablesSeleccionadas;
        }
    }
    // Closing here puts the complete list on disk before the scan starts.
    lista.Cerrar();
    return sel;
}


// The simultaneous scan of the run's order for one position; an order
// outside 1..4 evaluates nothing.
void SimultaneoDeOrden(std::int32_t orden, const ContextoEvaluacion& ctx, EstadoTrabajador& estado,
                       const SeleccionCondicional& sel, std::int32_t posicion) {
    const auto& P = sel.PVariables;
    const std::int32_t n = sel.intNumVariablesSeleccionadas;
    switch (orden) {
        // The order counts the members added to the first, so K is order + 1: order 1 scans pairs
        // and order 4 scans sets of five.
        case 1: RealizarSimultaneo<2>(ctx, estado, P, posicion, n); break;
        case 2: RealizarSimultaneo<3>(ctx, estado, P, posicion, n); break;
        case 3: RealizarSimultaneo<4>(ctx, estado, P, posicion, n); break;
        case 4: RealizarSimultaneo<5>(ctx, estado, P, posicion, n); break;
        default: break;
    }
}

// Runs the workers of either variant; `cuerpo` evaluates worker k's share with
// its open files. Returns false when a worker failed.
template <class Cuerpo>
bool LanzarTrabajadores(const ParametrosEntrada& p, const Configuracion& cfg, PlanReparto& reparto,
                        const std::vector<double>& pesos, bool simultaneo, std::uint64_t trabajoTotal,
                        Cuerpo cuerpo) {
    OpcionesTrabajadores opciones;
    opciones.trabajoTotal = trabajoTotal;
    // The files are opened inside the callback, so each belongs to the worker that writes it.
    // Punteros must follow the opening, because it returns null for a file that is still closed,
    // and its pointers refer into `ficheros`, which must outlive `cuerpo`.
    return reparto.Ejecutar(opciones, pesos, p, cfg, [&](int k, ContadorProgreso& progreso) {
        FicherosCondicional ficheros;
        AbrirFicherosCondicional(ficheros, cfg, k, simultaneo);
        cuerpo(k, ficheros.Punteros(), progreso);
        // Closed explicitly so that write errors are reported; this is not reached when `cuerpo`
        // throws.
        ficheros.Cerrar();
    });
}

bool EjecutarSimultaneo(const AlmacenGenotipos& tablas, const ParametrosEntrada& p, const Configuracion& cfg,
                        const SeleccionCondicional& sel, PlanReparto& reparto) {
    const std::int32_t n = sel.intNumVariablesSeleccionadas;
    // The ranges divide positions 1..n of the selected list, not variable numbers.
    const auto limites = EstablecerLimitesProcesos(cfg.NumProcesos, n, p.intOrdenCombinacion, 1, 0);
    // Positions do not cost the same, hence the weights. With n = 5 and pairs, position 1 starts
    // four combinations, position 4 one and position 5 none.
    const auto pesos = PesosDeRangos(limites, cfg.NumProcesos, n, p.intOrdenCombinacion + 1);
    // The total is n because progress advances by one for each position, including the last ones,
    // which start no combination.
    return LanzarTrabajadores(p, cfg, reparto, pesos, true, static_cast<std::uint64_t>(n),
                              [&](int k, const FicherosTrabajador& f, ContadorProgreso& progreso) {
                                  const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, f);
                                  // Context and state are built inside the worker, so no
                                  // evaluation state passes from one worker to another.
                                  EstadoTrabajador estado;
                                  const RangoTrabajador r = RangoDe(limites, k, n);
                                  for (std::int32_t pos = r.ini; pos <= r.fin; ++pos) {
                                      SimultaneoDeOrden(p.intOrdenCombinacion, ctx, estado, sel, pos);
                                      progreso.Sumar(1);
                                  }
                              });
}

bool EjecutarCondicional(const AlmacenGenotipos& tablas, const ParametrosEntrada& p, const Configuracion& cfg,
                         const SeleccionCondicional& sel, PlanReparto& reparto) {
    const std::int32_t n = p.lngNumVariables;
    // Indexed directly by the 1-based variable number, hence the extra element: 10 variables need
    // 11 entries, and entry 0 stays unused.
    std::vector<char> intVariableSeleccionada(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t v : sel.PVariables) intVariableSeleccionada[static_cast<std::size_t>(v)] = 1;
    // Allocated here so that every worker starts from its own empty copy.
    TablaRepeticiones pEvitarRepeticiones(9 * static_cast<std::size_t>(sel.intNumVariablesSeleccionadas));
    // These ranges divide all variable numbers, so a range may hold many selected variables or
    // none.
    const auto limites = EstablecerLimitesProcesos(cfg.NumProcesos, n, p.intOrdenCombinacion, 0, 0);
    // The size is fixed at 2 here, whatever the order of the run; the simultaneous scan passes
    // order + 1.
    const auto pesos = PesosDeRangos(limites, cfg.NumProcesos, n, 2);
    // The total is the number of selected variables, since the loop below adds progress after the
    // skip. Using n here would leave the progress short of its end.
    return LanzarTrabajadores(p, cfg, reparto, pesos, false,
                              static_cast<std::uint64_t>(sel.intNumVariablesSeleccionadas),
                              [&](int k, const FicherosTrabajador& f, ContadorProgreso& progreso) {
                                  const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, f);
                                  EstadoTrabajador estado;
                                  const RangoTrabajador r = RangoDe(limites, k, n);
                                  for (std::int32_t v = r.ini; v <= r.fin; ++v) {
                                      if (intVariableSeleccionada[static_cast<std::size_t>(v)] != 1) continue;
                                      // The table is kept from one v to the next, so pairs
                                      // recorded for earlier variables of this range can still be
                                      // looked up. The scan receives n, the full number of
                                      // variables, not the number selected.
                                      RealizarCondicionalDigenico(ctx, estado, pEvitarRepeticiones, v, n);
                                      progreso.Sumar(1);
                                  }
                              });
}

}  // namespace

void TRVXCondicional(const ParametrosEntrada& p, const Configuracion& cfg, PlanReparto& reparto) {
    // The ranges are made after the selection has written its list: a table
    // of ranges that cannot fit must stop the run before that.
    ComprobarMemoriaLimites(cfg.NumProcesos);
    AlmacenGenotipos tablas = CargarTablas(p, cfg, "TRVX Error de Resize Array");
    std::fputs("\nRealizando Proceso", stdout);
    ImprimirFechaHora("\n%s");

    Coordinacion& coordinacion = reparto.Coordinador();
    SeleccionCondicional sel;
    // When the coordination sends the list, the other parts skip the selection and wait for
    // Difundir with an empty list. When it does not, every part computes the same selection
    // itself, but the principal alone writes the file.
    if (reparto.EsPrincipal() || !coordinacion.Difunde()) sel = Seleccionar(tablas, p, cfg, reparto.EsPrincipal());
    coordinacion.Difundir(sel.PVariables);
    // Difundir handles the vector alone, so a part that did not select still has a count of 0
    // until it is set from the size.
    sel.intNumVariablesSeleccionadas = static_cast<std::int32_t>(sel.PVariables.size());
    // Nothing buffered may be repeated by the workers.
    std::fflush(stdout);

    const bool simultaneo = p.intSimultaneo == 1;
    // Any value of intSimultaneo other than 1 runs the conditional scan.
    const bool ok = simultaneo ? EjecutarSimultaneo(tablas, p, cfg, sel, reparto)
                               : EjecutarCondicional(tablas, p, cfg, sel, reparto);
    ImprimirFechaHora("\n%s");
    // Assigning an empty store releases the tables before a failure is thrown.
    tablas = AlmacenGenotipos{};
    // The fixed message is empty, so this failure is reported through the detail, on standard
    // error.
    if (!ok) throw ErrorFatal("", "the conditional analysis failed: " + reparto.Fallos());
}

}  // namespace trvx
