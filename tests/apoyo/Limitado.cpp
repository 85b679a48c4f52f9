/*
 * Runs trvx or a function in a forked child that restricts itself before doing any work, so the
 * limits never touch the test process. Both routes share AplicarLimites and report the end of the
 * child as an EstadoFinal number. It can also put an awkward object where an input file is
 * expected.
 */
#include "Limitado.h"

#include "Repartido.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace trvx::apoyo {

namespace {

// In the child: the limits; false when one cannot be set.
bool AplicarLimites(const Limites& l) {
    if (l.memoria > 0) {
        // Soft and hard limits are set together, so an unprivileged child cannot raise its limit
        // again.
        const rlimit r{static_cast<rlim_t>(l.memoria), static_cast<rlim_t>(l.memoria)};
        if (::setrlimit(RLIMIT_AS, &r) != 0) return false;
    }
    if (l.fichero > 0) {
        // A write past the limit then fails with an error instead of a signal.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{static_cast<rlim_t>(l.fichero), static_cast<rlim_t>(l.fichero)};
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return false;
    }
    ::alarm(l.segundos);
    return true;
}

int Esperar(pid_t pid) {
    int estado = 0;
    // A failed fork arrives here as a negative pid and gives -1, without waiting for some other
    // child.
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid) return -1;
    return EstadoFinal(estado);
}

}  // namespace

void ColocarEstorbo(const std::string& ruta, Estorbo tipo, std::size_t largo) {
    ::unlink(ruta.c_str());
    bool hecho = true;
    switch (tipo) {
        case Estorbo::kDirectorio:
            CrearDirectorio(ruta);
            break;
        case Estorbo::kTuberia:
            hecho = ::mkfifo(ruta.c_str(), 0644) == 0;
            break;
        case Estorbo::kDispositivo:
            hecho = ::symlink("/dev/zero", ruta.c_str()) == 0;
            break;
        case Estorbo::kSinFinDeLinea:
            EscribirFichero(ruta, std::string(largo, '1'));
            break;
        case Estorbo::kEnlaceRoto:
            hecho = ::symlink("no-such-file", ruta.c_str()) == 0;
            break;
    }
    if (!hecho) throw std::runtime_error("cannot make " + ruta);
}

Ejecucion EjecutarTrvxLimitado(const std::string& dir, const std::vector<std::string>& args, const Limites& limites) {
    std::vector<std::string> argv{TRVX_BINARIO};
    argv.insert(argv.end(), args.begin(), args.end());
    // The lambda runs in the child between fork and exec. The resource limits, the pending alarm
    // and the ignored SIGXFSZ all survive execv, so they hold for trvx itself.
    ProcesoLanzado trvx(dir, argv, [&limites] { return AplicarLimites(limites); });
    return RecogerEjecucion(dir, trvx.Esperar());
}

int EnHijoLimitado(const std::function<int()>& f, const Limites& limites) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!AplicarLimites(limites)) ::_exit(126);
        // Status 125 means `f` threw and 126 that a limit could not be set, so `f` should avoid
        // returning either. Leaving through _exit skips the exit handlers and stdio buffers
        // inherited from the test process.
        int r = 125;
        try {
            r = f();
        } catch (...) {
        }
        ::_exit(r);
    }
    return Esperar(pid);
}

}  // namespace trvx::apoyo
