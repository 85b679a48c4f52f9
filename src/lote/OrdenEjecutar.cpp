#include "lote/OrdenEjecutar.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/Ayuda.h"
#include "control/ErrorFatal.h"
#include "control/OpcionesLote.h"
#include "lote/EjecutarLote.h"
#include "reparto/Coordinacion.h"

namespace trvx {

int EjecutarLoteLocal(const std::vector<std::string>& args, const std::string& orden) {
    const OpcionesLote opciones = AnalizarOpcionesLote(args);
    CoordinacionLocal coordinacion(opciones.parte, opciones.numPartes);
    EjecutarLote(opciones, coordinacion, orden);
    return 0;
}

int OrdenEjecutar(const std::vector<std::string>& args, const std::string& orden) {
    std::vector<std::string> resto = args;
    if (!resto.empty() && resto[0].rfind("-", 0) != 0) {
        const std::string dir = resto[0];
        resto.erase(resto.begin());
        // Every path of the run (its parameters, its inputs and outputs, a
        // checkpoint file) is then taken from DIR, as after `cd DIR`.
        if (::chdir(dir.c_str()) != 0)
            throw ErrorFatal("", "trvx run: cannot enter the run directory " + dir + ": " + std::strerror(errno));
    }
    if (!resto.empty() && (resto[0] == "--help" || resto[0] == "-h")) {
        std::fputs(TextoUso().c_str(), stdout);
        return 0;
    }
    return EjecutarLoteLocal(resto, orden);
}

}  // namespace trvx
