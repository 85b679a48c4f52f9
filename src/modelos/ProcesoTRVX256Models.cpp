/*
 * Scans pairs of variables with the epistatic models, split among workers by ranges of the pair's
 * first variable. The driver loads the genotype tables and the models once, checks the model count
 * and starts the workers through the distribution plan. Each worker opens its own files and passes
 * pair after pair to the evaluation, with a context that carries the settings, the shared models
 * and pointers to those files. Workers get the tables and models as const references, so both must
 * be complete before the plan runs.
 */
#include "modelos/ProcesoTRVX256Models.h"

#include <algorithm>
#include <cstdio>

#include "control/ErrorFatal.h"
#include "control/MarcaTiempo.h"
#include "control/RutasSalida.h"
#include "control/Trabajadores.h"
#include "modelos/EvaluacionModelos.h"
#include "reparto/Reparto.h"

namespace trvx {

namespace {

void AbrirOFallar(FicheroSalida& f, const std::string& ruta, const char* mensaje) {
    if (!f.Abrir(ruta)) throw ErrorFatal(mensaje, "cannot open " + ruta + ": " + f.Razon());
}

// One worker's output files. A file the settings do not ask for is never opened, and that closed
// state is what Punteros reports as null.
struct FicherosModelos {
    FicheroSalida res, intermedios, intermediosFiltro, filtroOK, filtroError;

    // Opens the files the settings ask for, in the order results,
    // intermediates, filter OK, filter error, intermediates of the filter.
    void Abrir(const Configuracion& cfg, int k) {
        AbrirOFallar(res, RutaTrabajador(cfg, "Resultados/ResModels_", k), "Error al abrir pFich");
        if (cfg.Intermedios())
            AbrirOFallar(intermedios, RutaTrabajador(cfg, "ResultadosIntermedios/ResModelsIntermedios_", k),
                         "TRVX Error");
        if (cfg.Filtro()) {
            AbrirOFallar(filtroOK, RutaTrabajador(cfg, "FiltroOK/OKModelsVarFiltroOK_", k), "TRVX Error");
            AbrirOFallar(filtroError, RutaTrabajador(cfg, "FiltroError/VarModelsFiltroError_", k), "TRVX Error");
        }
        if (cfg.Intermedios() && cfg.Filtro())
            AbrirOFallar(intermediosFiltro,
                         RutaTrabajador(cfg, "ResultadosIntermediosFiltro/ResModelsIntermediosFiltro_", k),
                         "TRVX Error");
    }
    // Call after Abrir, or every pointer is null. The pointers lead into this object, so it must
    // stay in place for as long as they are used. The filter's intermediates come third here, not
    // last as in Abrir.
    FicherosTrabajador Punteros() {
        auto abierto = [](FicheroSalida& f) { return f.Abierto() ? &f : nullptr; };
        return {abierto(res), abierto(intermedios), abierto(intermediosFiltro), abierto(filtroOK),
                abierto(filtroError)};
    }
    void Cerrar() {
        for (FicheroSalida* f : {&res, &intermedios, &filtroOK, &filtroError, &intermediosFiltro}) f->Cerrar();
    }
};

// Takes first variables rango.ini to rango.fin, both included, each with every higher variable.
// With n = 5 and the range 2..3 the pairs are (2,3), (2,4), (2,5), (3,4) and (3,5).
void TrabajadorModels(const ParametrosEntrada& p, const Configuracion& cfg, const AlmacenGenotipos& tablas,
                      const std::vector<ModeloEpistatico>& pModelosEpistaticos, const RangoTrabajador& rango, int k,
                      ContadorProgreso& progreso) {
    FicherosModelos ficheros;
    ficheros.Abrir(cfg, k);
    if (cfg.Intermedios()) ImprimeCabeceraFicheroModels(ficheros.intermedios);
    ContextoModelos ctx;
    ctx.modelos = &pModelosEpistaticos;
    // The configured count, not the vector's size: the file may hold more models than are to be
    // used, and the driver has already refused a count above the lines read.
    ctx.numModelos = p.intNumModelos;
    ctx.umbral = p.dblUmbralZ2;
    ctx.numEstudios = p.intNumEstudios;
    ctx.intermedios = cfg.Intermedios();
    ctx.filtro = cfg.Filtro();
    ctx.ficheros = ficheros.Punteros();
    ParModelos par(tablas);
    const std::int32_t n = p.lngNumVariables;
    for (std::int32_t j = rango.ini; j <= rango.fin; ++j) {
        for (std::int32_t s = j + 1; s <= n; ++s) {
            // Goes before the evaluation, which holds the same file, so that whatever it writes
            // for this pair follows the pair's own line.
            if (ctx.intermedios) ImprimeParModels(j, s, ficheros.intermedios);
            par.Empezar(j, s);
            RealizarProcesoGeneracionModels(ctx, par);
        }
        // Variable j leads n - j pairs, so the last variable adds 0. This is the unit of
        // trabajoTotal, and the two must change together.
        progreso.Sumar(static_cast<std::uint64_t>(n - j));
    }
    ficheros.Cerrar();
}

}  // namespace

void ProcesoTRVX256Models(const ParametrosEntrada& p, const Configuracion& cfg,
                          const std::vector<LimiteProceso>& pLimitesProcesos, PlanReparto& reparto) {
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "\nError al redimensionar los arrays");
    std::vector<ModeloEpistatico> pModelosEpistaticos;
    CargarModelosEpistaticos(pModelosEpistaticos);
    // A negative count is taken as 0, since the cast alone would turn -1 into a huge number.
    if (static_cast<std::size_t>(std::max(p.intNumModelos, 0)) > pModelosEpistaticos.size())
        throw ErrorFatal("", "intNumModelos (line 20 of DatosEntrada.txt) is " + std::to_string(p.intNumModelos) +
                                 " but " + kFicheroModelos + " holds " +
                                 std::to_string(pModelosEpistaticos.size()) + " model lines");
    ImprimirFechaHora("%s");
    // Without the flush, a buffered start time might not show until the scan is over.
    std::fflush(stdout);
    const std::int64_t n = p.lngNumVariables;
    OpcionesTrabajadores opciones;
    // n(n - 1)/2 pairs, 10 for n = 5. The product needs the 64-bit n: 100000 variables already
    // make 4999950000 pairs.
    opciones.trabajoTotal = n > 1 ? static_cast<std::uint64_t>(n * (n - 1) / 2) : 0;
    const auto pesos = PesosDeRangos(pLimitesProcesos, cfg.NumProcesos, p.lngNumVariables, 2);
    const bool ok = reparto.Ejecutar(opciones, pesos, p, cfg, [&](int k, ContadorProgreso& progreso) {
        TrabajadorModels(p, cfg, tablas, pModelosEpistaticos, RangoDe(pLimitesProcesos, k, p.lngNumVariables), k,
                         progreso);
    });
    // Printed before the result is looked at, so a failed scan shows its end time too.
    ImprimirFechaHora("\n%s");
    if (!ok) throw ErrorFatal("", "the epistatic-model scan failed: " + reparto.Fallos());
}

}  // namespace trvx
