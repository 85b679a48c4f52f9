/*
 * Runs the whole combination scan: loads the genotype tables once, picks the template for the
 * requested order and spreads the variable ranges over the workers. Each worker opens its own
 * output files, sweeps its range and closes them. Kernel choice and shared tables are settled
 * before the workers start, and a failure reported by any part of the distribution becomes an
 * exception at the end.
 */
#include "escaneo/TRVXProceso.h"

#include <cstdio>

#include "control/ErrorFatal.h"
#include "control/MarcaTiempo.h"
#include "control/Trabajadores.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Barrido.h"
#include "escaneo/FicherosEscaneo.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "reparto/Reparto.h"

namespace trvx {

namespace {

// The context holds the pointers to this worker's files, so ficheros must outlive the sweep; the
// files are closed only once it has returned.
template <int K>
void Trabajador(const ParametrosEntrada& p, const Configuracion& cfg, const AlmacenGenotipos& tablas,
                const std::shared_ptr<const TablasEntrelazadas>& entrelazadas, RangoTrabajador rango, int k,
                ContadorProgreso& progreso) {
    FicherosEscaneo ficheros(cfg, p.intOrdenCombinacion, k);
    const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, ficheros.Punteros());
    EstadoTrabajador estado;
    BarrerCombinaciones<K>(ctx, estado, rango, p.lngNumVariables, progreso, entrelazadas);
    ficheros.Cerrar();
}

template <int K>
bool Escanear(const ParametrosEntrada& p, const Configuracion& cfg, const std::vector<LimiteProceso>& limites,
              const AlmacenGenotipos& tablas, PlanReparto& reparto) {
    // The kernel choice is read here, so that a wrong setting stops the run
    // before any worker starts.
    NucleoElegido();
    BloqueElegido();
    SegmentoDe(1, 1);
    OpcionesTrabajadores opciones;
    opciones.trabajoTotal = CasosTotales(K, p.lngNumVariables);
    // A single variable leaves no combinations to divide, so one worker takes the full range 1 to
    // lngNumVariables and the limits are not consulted for its range below.
    const std::int32_t trabajadores = K == 1 ? 1 : cfg.NumProcesos;
    const auto pesos = PesosDeRangos(limites, trabajadores, p.lngNumVariables, K);
    // Built before the fork: every worker reads the same pages.
    const auto entrelazadas = TablasDelBarrido(ContextoEvaluacionDe(tablas, p, cfg, FicherosTrabajador{}), K);
    return reparto.Ejecutar(opciones, pesos, p, cfg, [&](int k, ContadorProgreso& progreso) {
        RangoTrabajador rango{1, p.lngNumVariables};
        if (K > 1) rango = RangoDe(limites, k, p.lngNumVariables);
        Trabajador<K>(p, cfg, tablas, entrelazadas, rango, k, progreso);
    });
}

}  // namespace

// The order in the settings is one less than the number of variables combined: 0 scans single
// variables, 4 scans groups of five.
void TRVXProceso(const ParametrosEntrada& p, const Configuracion& cfg,
                 const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto) {
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "\nError al redimensionar los arrays");
    ImprimirFechaHora("%s");
    // Text still buffered at a fork would be copied into each child and could be printed more than
    // once.
    std::fflush(stdout);
    bool ok = true;
    switch (p.intOrdenCombinacion) {
        case 0: ok = Escanear<1>(p, cfg, pLimitesProcesos, tablas, reparto); break;
        case 1: ok = Escanear<2>(p, cfg, pLimitesProcesos, tablas, reparto); break;
        case 2: ok = Escanear<3>(p, cfg, pLimitesProcesos, tablas, reparto); break;
        case 3: ok = Escanear<4>(p, cfg, pLimitesProcesos, tablas, reparto); break;
        case 4: ok = Escanear<5>(p, cfg, pLimitesProcesos, tablas, reparto); break;
        default: break;  // no scan of that order: both stamps only
    }
    // The closing stamp is printed before the result is checked, so a failed scan shows it too.
    ImprimirFechaHora("\n%s");
    if (!ok) throw ErrorFatal("", "the combination scan failed: " + reparto.Fallos());
}

}  // namespace trvx
