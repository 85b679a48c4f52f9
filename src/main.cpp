// Entry point. Without arguments: read the run parameters, echo them, run one
// analysis. With arguments: a subcommand (import, report), --help, --version,
// or options of the batch run.
#include <cstdio>
#include <string>
#include <vector>

#include "cocientechi/TRVXProceso2.h"
#include "condicional/TRVXCondicional.h"
#include "control/AtenderFallos.h"
#include "control/Ayuda.h"
#include "control/LineaOrdenes.h"
#include "control/OpcionesLote.h"
#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "escaneo/TRVXProceso.h"
#include "importar/OrdenImportar.h"
#include "informe/OrdenInforme.h"
#include "modelos/ProcesoTRVX256Models.h"
#include "posthoc/ProcesoPostHoc.h"

namespace {

void Ejecutar(const trvx::OpcionesLote&) {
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

// Chooses what the arguments ask for; returns the exit status.
int Despachar(const std::vector<std::string>& args) {
    using namespace trvx;
    if (!args.empty()) {
        const std::vector<std::string> resto(args.begin() + 1, args.end());
        if (args[0] == "import") return OrdenImportar(resto);
        if (args[0] == "report") return OrdenInforme(resto);
        if (args[0] == "--help" || args[0] == "-h") {
            std::fputs(TextoUso().c_str(), stdout);
            return 0;
        }
        if (args[0] == "--version") {
            std::fputs(TextoVersion().c_str(), stdout);
            return 0;
        }
    }
    Ejecutar(AnalizarOpcionesLote(args));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return trvx::AtenderFallos([&] { return Despachar(args); });
}
