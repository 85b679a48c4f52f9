#include "lote/EjecutarLote.h"

#include <cstdio>
#include <optional>

#include "cocientechi/TRVXProceso2.h"
#include "condicional/TRVXCondicional.h"
#include "control/ErrorFatal.h"
#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "escaneo/TRVXProceso.h"
#include "modelos/ProcesoTRVX256Models.h"
#include "permutaciones/TRVXPermutaciones.h"
#include "posthoc/ProcesoPostHoc.h"
#include "lote/RegistroLote.h"
#include "reparto/PlanReparto.h"

namespace trvx {

namespace {

// The analysis that the parameters name, with this process's share.
void EjecutarAnalisis(const ParametrosEntrada& p, const Configuracion& cfg, PlanReparto& reparto) {
    if (cfg.IntOrigenTRVX == 0) {
        const std::int32_t t = p.intTipoProceso == 4 ? -1 : p.intOrdenCombinacion;
        const auto pLimitesProcesos =
            EstablecerLimitesProcesos(cfg.NumProcesos, p.lngNumVariables, t, 0, p.intNumModelos);
        if (p.intTipoProceso < 2)
            TRVXProceso(p, cfg, pLimitesProcesos, reparto);
        else if (p.intTipoProceso == 4)
            ProcesoTRVX256Models(p, cfg, pLimitesProcesos, reparto);
        else if (p.intTipoProceso == 3)
            TRVXProceso2(p, cfg, pLimitesProcesos, reparto);
        // Any other kind: no analysis runs.
    } else if (cfg.IntOrigenTRVX == 1) {
        TRVXCondicional(p, cfg, reparto);
    } else if (reparto.EsPrincipal()) {
        // The post-hoc report is one run-wide file set: the principal alone.
        EjecutarPostHoc(p, cfg);
    }
}

}  // namespace

void EjecutarLote(const OpcionesLote& opciones, Coordinacion& coordinacion, const std::string& orden) {
    const ParametrosEntrada p = CargarDatosEntrada();
    const Configuracion cfg = ConfiguracionDe(p);
    if (opciones.permutaciones > 0) {
        // Refused before anything is echoed or loaded.
        if (const std::string por = SinPermutaciones(p); !por.empty())
            throw ErrorFatal("", "--permutations cannot be used with this analysis: " + por);
        std::fputs(EcoParametros(p).c_str(), stdout);
        PlanReparto reparto(coordinacion, opciones);
        TRVXPermutaciones(p, cfg, opciones, reparto);
        return;
    }
    // Taken before the echo: a run refused for a directory in use prints
    // nothing of its own and touches no file.
    std::optional<RegistroCorrida> registro = TomarRegistroLote(p, cfg, opciones, coordinacion, orden);
    std::fputs(EcoParametros(p).c_str(), stdout);
    PlanReparto reparto(coordinacion, opciones);
    if (registro) reparto.FijarRegistro(&*registro);
    try {
        EjecutarAnalisis(p, cfg, reparto);
    } catch (...) {
        if (registro) registro->Anadir(LineaFinFallo(reparto.SenalParada(), std::current_exception()));
        throw;
    }
    if (!registro) return;
    // What the run printed is part of its outcome.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        registro->Anadir("failed: cannot write standard output");
    else
        registro->Anadir("finished");
}

}  // namespace trvx
