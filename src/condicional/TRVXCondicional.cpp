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
#include "salida/FicheroSalida.h"

namespace trvx {

namespace {

// Selection stage, in the driver process: every variable tested on its own;
// the selected numbers go to ResCondicional.txt ("%d\n" each), which is
// closed before this returns.
SeleccionCondicional Seleccionar(const AlmacenGenotipos& tablas, const ParametrosEntrada& p,
                                 const Configuracion& cfg) {
    const std::string ruta = cfg.strRutaSalida + "ResCondicional.txt";
    FicheroSalida lista;
    if (!lista.Abrir(ruta)) throw ErrorFatal("TRVX Error ResCondicional", "cannot open " + ruta + ": " + lista.Razon());
    SeleccionCondicional sel;
    sel.PVariables.reserve(static_cast<std::size_t>(p.lngNumVariables) + 1);
    for (std::int32_t v = 1; v <= p.lngNumVariables; ++v) {
        if (RealizarMonogenicoCondicional(tablas, p.lngNumIndividuosF, p.lngNumIndividuosC, v,
                                          p.dblUmbralZ2Monogenico, p.dblCorreccion, 1, p.intNumEstudios) == 1) {
            lista.Entero(v);
            lista.Caracter('\n');
            sel.PVariables.push_back(v);
            ++sel.intNumVariablesSeleccionadas;
        }
    }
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
bool LanzarTrabajadores(const Configuracion& cfg, bool simultaneo, std::uint64_t trabajoTotal, Cuerpo cuerpo) {
    OpcionesTrabajadores opciones;
    opciones.numTrabajadores = cfg.NumProcesos;
    opciones.trabajoTotal = trabajoTotal;
    return EjecutarTrabajadores(opciones, [&](int k, ContadorProgreso& progreso) {
        FicherosCondicional ficheros;
        AbrirFicherosCondicional(ficheros, cfg, k, simultaneo);
        cuerpo(k, ficheros.Punteros(), progreso);
        ficheros.Cerrar();
    });
}

bool EjecutarSimultaneo(const AlmacenGenotipos& tablas, const ParametrosEntrada& p, const Configuracion& cfg,
                        const SeleccionCondicional& sel) {
    const std::int32_t n = sel.intNumVariablesSeleccionadas;
    const auto limites = EstablecerLimitesProcesos(cfg.NumProcesos, n, p.intOrdenCombinacion, 1, 0);
    return LanzarTrabajadores(cfg, true, static_cast<std::uint64_t>(n),
                              [&](int k, const FicherosTrabajador& f, ContadorProgreso& progreso) {
                                  const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, f);
                                  EstadoTrabajador estado;
                                  const RangoTrabajador r = RangoDe(limites, k, n);
                                  for (std::int32_t pos = r.ini; pos <= r.fin; ++pos) {
                                      SimultaneoDeOrden(p.intOrdenCombinacion, ctx, estado, sel, pos);
                                      progreso.Sumar(1);
                                  }
                              });
}

bool EjecutarCondicional(const AlmacenGenotipos& tablas, const ParametrosEntrada& p, const Configuracion& cfg,
                         const SeleccionCondicional& sel) {
    const std::int32_t n = p.lngNumVariables;
    std::vector<char> intVariableSeleccionada(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t v : sel.PVariables) intVariableSeleccionada[static_cast<std::size_t>(v)] = 1;
    // Allocated here so that every worker starts from its own empty copy.
    TablaRepeticiones pEvitarRepeticiones(9 * static_cast<std::size_t>(sel.intNumVariablesSeleccionadas));
    const auto limites = EstablecerLimitesProcesos(cfg.NumProcesos, n, p.intOrdenCombinacion, 0, 0);
    return LanzarTrabajadores(cfg, false, static_cast<std::uint64_t>(sel.intNumVariablesSeleccionadas),
                              [&](int k, const FicherosTrabajador& f, ContadorProgreso& progreso) {
                                  const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, f);
                                  EstadoTrabajador estado;
                                  const RangoTrabajador r = RangoDe(limites, k, n);
                                  for (std::int32_t v = r.ini; v <= r.fin; ++v) {
                                      if (intVariableSeleccionada[static_cast<std::size_t>(v)] != 1) continue;
                                      RealizarCondicionalDigenico(ctx, estado, pEvitarRepeticiones, v, n);
                                      progreso.Sumar(1);
                                  }
                              });
}

}  // namespace

void TRVXCondicional(const ParametrosEntrada& p, const Configuracion& cfg) {
    // The ranges are made after the selection has written its list: a table
    // of ranges that cannot fit must stop the run before that.
    ComprobarMemoriaLimites(cfg.NumProcesos);
    AlmacenGenotipos tablas = CargarTablas(p, cfg, "TRVX Error de Resize Array");
    std::fputs("\nRealizando Proceso", stdout);
    ImprimirFechaHora("\n%s");

    const SeleccionCondicional sel = Seleccionar(tablas, p, cfg);
    // Nothing buffered may be repeated by the workers.
    std::fflush(stdout);

    const bool simultaneo = p.intSimultaneo == 1;
    const bool ok = simultaneo ? EjecutarSimultaneo(tablas, p, cfg, sel) : EjecutarCondicional(tablas, p, cfg, sel);
    ImprimirFechaHora("\n%s");
    tablas = AlmacenGenotipos{};
    if (!ok) throw ErrorFatal("", "a worker of the conditional analysis failed");
}

}  // namespace trvx
