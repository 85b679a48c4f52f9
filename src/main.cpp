// Entry point. Without arguments: read the run parameters, echo them, run one
// analysis. With arguments: a subcommand (import, report), --help, --version,
// or options of the batch run.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "control/Ayuda.h"
#include "control/ErrorFatal.h"
#include "control/LineaOrdenes.h"
#include "control/OpcionesLote.h"
#include "importar/OrdenImportar.h"
#include "informe/OrdenInforme.h"
#include "reparto/Coordinacion.h"
#include "reparto/EjecutarLote.h"

namespace {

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
    const OpcionesLote opciones = AnalizarOpcionesLote(args);
    CoordinacionLocal coordinacion(opciones.parte, opciones.numPartes);
    EjecutarLote(opciones, coordinacion);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int estado = 0;
    try {
        estado = Despachar(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const trvx::ErrorUso& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "trvx: %s\n%s", e.what(), e.uso().c_str());
        return 2;
    } catch (const trvx::ErrorFatal& e) {
        trvx::InformarErrorFatal(e);
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "trvx: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return std::ferror(stdout) ? 1 : estado;
}
