#include "control/Trabajadores.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/Memoria.h"

namespace trvx {

namespace {

// Shared anonymous mapping holding one counter per worker.
class AreaCompartida {
public:
    explicit AreaCompartida(std::size_t n) : bytes_(std::max<std::size_t>(n, 1) * sizeof(std::uint64_t)) {
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) celdas_ = static_cast<volatile std::uint64_t*>(p);
    }
    ~AreaCompartida() {
        if (celdas_) ::munmap(const_cast<std::uint64_t*>(celdas_), bytes_);
    }
    AreaCompartida(const AreaCompartida&) = delete;
    AreaCompartida& operator=(const AreaCompartida&) = delete;
    volatile std::uint64_t* Celda(std::size_t i) const { return celdas_ ? celdas_ + i : nullptr; }
    std::uint64_t Suma(std::size_t n) const {
        std::uint64_t s = 0;
        for (std::size_t i = 0; i < n && celdas_; ++i) s += celdas_[i];
        return s;
    }

private:
    std::size_t bytes_;
    volatile std::uint64_t* celdas_ = nullptr;
};

[[noreturn]] void TerminarHijo(int estado) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(estado);
}

void MostrarProgreso(std::uint64_t hecho, std::uint64_t total, double segundos) {
    if (total > 0) {
        double f = static_cast<double>(hecho) / static_cast<double>(total);
        if (f > 1) f = 1;
        double resto = f > 0 ? segundos * (1 - f) / f : 0;
        std::fprintf(stderr, "\r%5.1f%% done, %.0f s elapsed, about %.0f s left   ", 100 * f, segundos, resto);
    } else {
        std::fprintf(stderr, "\r%llu done, %.0f s elapsed   ", static_cast<unsigned long long>(hecho), segundos);
    }
    std::fflush(stderr);
}

}  // namespace

bool EjecutarTrabajadores(const OpcionesTrabajadores& opciones,
                          const std::function<void(int, ContadorProgreso&)>& cuerpo) {
    const int n = opciones.numTrabajadores;
    AreaCompartida area(static_cast<std::size_t>(n));
    int vivos = 0;
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
        pid_t pid = ::fork();
        if (pid < 0) {
            std::fprintf(stderr, "trvx: cannot start worker %d: %s\n", k, std::strerror(errno));
            ok = false;
            break;
        }
        if (pid == 0) {
            ContadorProgreso progreso(area.Celda(static_cast<std::size_t>(k - 1)));
            int estado = 0;
            try {
                cuerpo(k, progreso);
            } catch (const ErrorFatal& e) {
                InformarErrorFatal(e);
                estado = 1;
            } catch (const std::bad_alloc& e) {
                InformarFaltaMemoria(e, k);
                estado = 1;
            } catch (const std::exception& e) {
                std::fflush(stdout);
                std::fprintf(stderr, "trvx: worker %d: %s\n", k, e.what());
                estado = 1;
            }
            TerminarHijo(estado);
        }
        ++vivos;
    }

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const auto inicio = std::chrono::steady_clock::now();
    bool mostrado = false;
    while (vivos > 0) {
        int estado = 0;
        pid_t pid = ::waitpid(-1, &estado, terminal ? WNOHANG : 0);
        if (pid == 0) {
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            if (s > 1) {
                MostrarProgreso(area.Suma(static_cast<std::size_t>(n)), opciones.trabajoTotal, s);
                mostrado = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;  // no child left
        }
        --vivos;
        if (WIFEXITED(estado) && WEXITSTATUS(estado) != 0) {
            std::fprintf(stderr, "trvx: a worker exited with status %d\n", WEXITSTATUS(estado));
            ok = false;
        } else if (WIFSIGNALED(estado)) {
            std::fprintf(stderr, "trvx: a worker was killed by signal %d\n", WTERMSIG(estado));
            ok = false;
        }
    }
    if (mostrado) std::fputs("\r\n", stderr);
    return ok;
}

}  // namespace trvx
