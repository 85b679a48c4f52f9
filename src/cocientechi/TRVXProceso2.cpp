/*
 * Runs the pair scan through the given distribution plan. The genotype tables are loaded once and
 * shared by the workers, while each worker writes files of its own, told apart by k. The start
 * time is printed after loading, and the end time before a failed scan is thrown as an error.
 */
#include "cocientechi/TRVXProceso2.h"

#include <cstdio>

#include "cocientechi/HohOtt.h"
#include "control/ErrorFatal.h"
#include "control/MarcaTiempo.h"
#include "control/RutasSalida.h"
#include "control/Trabajadores.h"
#include "datos/AlmacenGenotipos.h"
#include "reparto/Reparto.h"

namespace trvx {

namespace {

void AbrirOFallar(FicheroSalida& f, const std::string& ruta, const char* mensaje) {
    if (!f.Abrir(ruta)) throw ErrorFatal(mensaje, "cannot open " + ruta + ": " + f.Razon());
}

// Worker k: its files, the pairs whose first variable lies in its range.
void TrabajadorHohOtt(const ParametrosEntrada& p, const Configuracion& cfg, const AlmacenGenotipos& tablas,
                      const RangoTrabajador& rango, int k, ContadorProgreso& progreso) {
    FicheroSalida resultados, intermedios;
    AbrirOFallar(resultados, RutaTrabajador(cfg, "ResultadosHohOtt/HohOtt_", k), "Error al abrir pFich");
    if (cfg.Intermedios()) {
        AbrirOFallar(intermedios, RutaTrabajador(cfg, "ResultadosHohOtt/IntermediosHohOtt_", k), "TRVX Error");
        ImprimeCabeceraFicheroHO(intermedios);
    }
    ContextoHohOtt ctx;
    ctx.tablas = &tablas;
    ctx.umbral = p.dblUmbralZ2;
    ctx.numEstudios = p.intNumEstudios;
    // Null is what makes RealizarProcesoHohOtt skip the intermediate records; intermedios has not
    // been opened in that case.
    ctx.intermedios = cfg.Intermedios() ? &intermedios : nullptr;
    ctx.resultados = &resultados;
    const std::int32_t n = p.lngNumVariables;
    for (std::int32_t j = rango.ini; j <= rango.fin; ++j) {
        // Starting at j + 1 gives each pair once, smaller variable first, and none for j = n.
        for (std::int32_t s = j + 1; s <= n; ++s) RealizarProcesoHohOtt(ctx, j, s, 1);
        // Variable j leads n - j pairs: with n = 5 the steps are 4 + 3 + 2 + 1 + 0 = 10, which
        // matches trabajoTotal when the ranges cover 1..n once.
        progreso.Sumar(static_cast<std::uint64_t>(n - j));
    }
    resultados.Cerrar();
    intermedios.Cerrar();
}

}  // namespace

void TRVXProceso2(const ParametrosEntrada& p, const Configuracion& cfg,
                  const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto) {
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "\nError al redimensionar los arrays");
    ImprimirFechaHora("%s");
    std::fflush(stdout);
    bool ok = true;
    // The scan is over pairs only: with any other order no worker starts.
    if (p.intOrdenCombinacion == 1) {
        const std::int64_t n = p.lngNumVariables;
        OpcionesTrabajadores opciones;
        // Computed in 64 bits: 100000 variables make 4999950000 pairs, more than 32 bits hold.
        opciones.trabajoTotal = n > 1 ? static_cast<std::uint64_t>(n * (n - 1) / 2) : 0;
        const auto pesos = PesosDeRangos(pLimitesProcesos, cfg.NumProcesos, p.lngNumVariables, 2);
        ok = reparto.Ejecutar(opciones, pesos, p, cfg, [&](int k, ContadorProgreso& progreso) {
            TrabajadorHohOtt(p, cfg, tablas, RangoDe(pLimitesProcesos, k, p.lngNumVariables), k, progreso);
        });
    }
    ImprimirFechaHora("\n%s");
    // ok stays true when no worker was started, so a run of another order ends without this error.
    if (!ok) throw ErrorFatal("", "the chi-square ratio scan failed: " + reparto.Fallos());
}

}  // namespace trvx
