#include "Limitado.h"

#include <fcntl.h>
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
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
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
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    std::vector<std::string> palabras{"trvx"};
    palabras.insert(palabras.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& p : palabras) argv.push_back(p.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fi = ::open("/dev/null", O_RDONLY);
        if (fo < 0 || fe < 0 || fi < 0 || ::dup2(fo, 1) < 0 || ::dup2(fe, 2) < 0 || ::dup2(fi, 0) < 0 ||
            ::chdir(dir.c_str()) != 0 || !AplicarLimites(limites))
            ::_exit(126);
        ::execv(TRVX_BINARIO, argv.data());
        ::_exit(127);
    }
    Ejecucion e;
    e.estado = Esperar(pid);
    e.salidaEstandar = LeerFichero(out);
    e.errorEstandar = LeerFichero(err);
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    return e;
}

int EnHijoLimitado(const std::function<int()>& f, const Limites& limites) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!AplicarLimites(limites)) ::_exit(126);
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
