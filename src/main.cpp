// Entry point. Without arguments: read the run parameters, echo them, run one
// analysis. With arguments: a subcommand (import, run, report), --help,
// --version, or options of the batch run.
#include <cstdio>
#include <string>
#include <vector>

#include "control/AtenderFallos.h"
#include "control/Ayuda.h"
#include "control/LineaOrdenes.h"
#include "importar/OrdenImportar.h"
#include "informe/OrdenInforme.h"
#include "lote/OrdenEjecutar.h"
#include "lote/Version.h"

namespace {

// Chooses what the arguments ask for; returns the exit status.
int Despachar(const std::vector<std::string>& args, const std::string& orden) {
    using namespace trvx;
    if (!args.empty()) {
        const std::vector<std::string> resto(args.begin() + 1, args.end());
        if (args[0] == "import") return OrdenImportar(resto);
        if (args[0] == "run") return OrdenEjecutar(resto, orden);
        if (args[0] == "report") return OrdenInforme(resto);
        if (args[0] == "--help" || args[0] == "-h") {
            std::fputs(TextoUso().c_str(), stdout);
            return 0;
        }
        if (args[0] == "--version") {
            std::fputs(TextoVersionPrograma().c_str(), stdout);
            return 0;
        }
    }
    return EjecutarLoteLocal(args, orden);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string orden = trvx::UnirOrden(argc, argv);
    return trvx::AtenderFallos([&] { return Despachar(args, orden); });
}
