// Entry point of the MPI program: `mpirun -np R trvx-mpi [options]` runs the
// analysis of DatosEntrada.txt with its workers dealt to the R ranks. Rank 0
// alone prints the run's messages; every rank ends with the run's status.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "control/Ayuda.h"
#include "control/ErrorFatal.h"
#include "control/LineaOrdenes.h"
#include "control/OpcionesLote.h"
#include "lote/EjecutarLote.h"
#include "reparto/mpi/CoordinacionMpi.h"

namespace {

// Standard output of the ranks other than 0 goes nowhere: rank 0 prints the
// echo, the time stamps and the messages once. Standard error stays, so a
// rank's own failure is still told.
void CallarSalida() {
    std::fflush(stdout);
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nulo >= 0) {
        ::dup2(nulo, STDOUT_FILENO);
        ::close(nulo);
    }
}

int Ejecutar(trvx::CoordinacionMpi& coordinacion, const std::vector<std::string>& args, const std::string& orden) {
    using namespace trvx;
    const std::string prefijo = coordinacion.Nombre() + ": ";
    try {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            if (coordinacion.EsPrincipal())
                std::fputs("usage: mpirun -np R trvx-mpi [--checkpoint FILE] [--max-workers N]\n"
                           "                             [--permutations N [--seed S]]\n", stdout);
            return 0;
        }
        EjecutarLote(AnalizarOpcionesLote(args, false), coordinacion, orden);
    } catch (const ErrorUso& e) {
        std::fflush(stdout);
        if (coordinacion.EsPrincipal()) std::fprintf(stderr, "trvx-mpi: %s\n%s", e.what(), e.uso().c_str());
        return 2;
    } catch (const ErrorFatal& e) {
        InformarErrorFatal(ErrorFatal(e.mensaje(), prefijo + e.detalle()));
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s%s\n", prefijo.c_str(), e.what());
        return 1;
    }
    std::fflush(stdout);
    return std::ferror(stdout) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    trvx::CoordinacionMpi coordinacion(&argc, &argv);
    if (!coordinacion.EsPrincipal()) CallarSalida();
    int estado = Ejecutar(coordinacion, std::vector<std::string>(argv + 1, argv + argc), trvx::UnirOrden(argc, argv));
    // A usage error is the same on every rank: they all end in order.
    if (estado == 2) coordinacion.Terminar(0);
    coordinacion.Terminar(estado);
    return estado;
}
