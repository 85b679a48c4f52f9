// Entry point: read the run parameters, echo them, run one analysis.
#include <cstdio>
#include <exception>

#include "cocientechi/TRVXProceso2.h"
#include "condicional/TRVXCondicional.h"
#include "control/ErrorFatal.h"
#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "escaneo/TRVXProceso.h"
#include "modelos/ProcesoTRVX256Models.h"
#include "posthoc/ProcesoPostHoc.h"

namespace {

void Ejecutar() {
    using namespace trvx;
    const ParametrosEntrada p = CargarDatosEntrada();
    const Configuracion cfg = ConfiguracionDe(p);
    std::fputs(EcoParametros(p).c_str(), stdout);

    if (cfg.IntOrigenTRVX == 0) {
        const std::int32_t t = p.intTipoProceso == 4 ? -1 : p.intOrdenCombinacion;
        const auto pLimitesProcesos =
            EstablecerLimitesProcesos(cfg.NumProcesos, p.lngNumVariables, t, 0, p.intNumModelos);
        if (p.intTipoProceso < 2)
            TRVXProceso(p, cfg, pLimitesProcesos);
        else if (p.intTipoProceso == 4)
            ProcesoTRVX256Models(p, cfg, pLimitesProcesos);
        else if (p.intTipoProceso == 3)
            TRVXProceso2(p, cfg, pLimitesProcesos);
        // Any other kind: no analysis runs.
    } else if (cfg.IntOrigenTRVX == 1) {
        TRVXCondicional(p, cfg);
    } else {
        EjecutarPostHoc(p, cfg);
    }
}

}  // namespace

int main() {
    try {
        Ejecutar();
    } catch (const trvx::ErrorFatal& e) {
        trvx::InformarErrorFatal(e);
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "trvx: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return std::ferror(stdout) ? 1 : 0;
}
