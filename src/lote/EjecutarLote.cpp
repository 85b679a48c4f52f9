#include "lote/EjecutarLote.h"

#include <cstdio>

#include "cocientechi/TRVXProceso2.h"
#include "condicional/TRVXCondicional.h"
#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "escaneo/TRVXProceso.h"
#include "modelos/ProcesoTRVX256Models.h"
#include "posthoc/ProcesoPostHoc.h"
#include "reparto/PlanReparto.h"

namespace trvx {

void EjecutarLote(const OpcionesLote& opciones, Coordinacion& coordinacion) {
    const ParametrosEntrada p = CargarDatosEntrada();
    const Configuracion cfg = ConfiguracionDe(p);
    std::fputs(EcoParametros(p).c_str(), stdout);
    PlanReparto reparto(coordinacion, opciones);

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

}  // namespace trvx
