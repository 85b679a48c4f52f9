/*
 * Forks one process per worker and keeps the driver in a loop until all have ended. Each turn of
 * EjecutarTrabajadores starts workers up to the limit, deals out idle processors, waits for a
 * signal or a timeout, passes a stop signal on, reaps ended workers and redraws the progress line.
 * Flota holds the live processes and the outcome, while AreaCompartida is the memory through which
 * workers report progress and the driver publishes lent processors. That memory must be mapped
 * before the first fork, or the children would not share it.
 */
#include "control/Trabajadores.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "control/CapturaSenales.h"
#include "control/ErrorFatal.h"
#include "control/Memoria.h"

namespace trvx {

namespace {

// Shared anonymous mapping holding one progress counter per worker and,
// after them, the processors lent to each worker.
class AreaCompartida {
public:
    // Takes two cells per worker: with n = 3, cells 0 to 2 hold progress and cells 3 to 5 the lent
    // processors, 48 bytes in all. A new anonymous mapping is zero-filled, so each worker starts
    // with nothing done and nothing lent.
    explicit AreaCompartida(std::size_t n) : n_(std::max<std::size_t>(n, 1)), bytes_(2 * n_ * sizeof(std::uint64_t)) {
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        // A failed mapping is not an error: celdas_ stays null, the accessors return null or 0,
        // and the workers run without progress or helpers.
        if (p != MAP_FAILED) celdas_ = static_cast<volatile std::uint64_t*>(p);
    }
    ~AreaCompartida() {
        if (celdas_) ::munmap(const_cast<std::uint64_t*>(celdas_), bytes_);
    }
    AreaCompartida(const AreaCompartida&) = delete;
    AreaCompartida& operator=(const AreaCompartida&) = delete;
    volatile std::uint64_t* Celda(std::size_t i) const { return celdas_ ? celdas_ + i : nullptr; }
    std::int64_t* Prestados(std::size_t i) const {
        return celdas_ ? reinterpret_cast<std::int64_t*>(const_cast<std::uint64_t*>(celdas_ + n_ + i)) : nullptr;
    }
    void Prestar(std::size_t i, std::int64_t n) const {
        if (std::int64_t* c = Prestados(i)) std::atomic_ref<std::int64_t>(*c).store(n, std::memory_order_relaxed);
    }
    std::uint64_t Hecho(std::size_t i) const { return celdas_ ? celdas_[i] : 0; }
    std::uint64_t Suma(std::size_t n) const {
        std::uint64_t s = 0;
        for (std::size_t i = 0; i < n && celdas_; ++i) s += celdas_[i];
        return s;
    }

private:
    std::size_t n_;
    std::size_t bytes_;
    volatile std::uint64_t* celdas_ = nullptr;
};

// Since _exit skips the stdio clean-up, the buffers are flushed by hand. Text the driver left
// unflushed at the fork would be in the child's copy too and be written again here, hence the
// caller's duty to flush first.
[[noreturn]] void TerminarHijo(int estado) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(estado);
}

// Worker k's side of the fork: never returns.
[[noreturn]] void VivirTrabajador(const OpcionesTrabajadores& opciones,
                                  const std::function<void(int, ContadorProgreso&)>& cuerpo, int k,
                                  volatile std::uint64_t* celda, std::int64_t* prestados, pid_t driver) {
    // Killed with its driver; the check closes the window in which the
    // driver died before the request was made.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != driver) TerminarHijo(1);
    if (opciones.alNacer) opciones.alNacer();
    ContadorProgreso progreso(celda, prestados);
    int estado = 0;
    // bad_alloc has to be caught before its base std::exception to get its own report. alTerminar
    // sits inside the try so that its exceptions also become status 1.
    try {
        cuerpo(k, progreso);
        if (opciones.alTerminar) opciones.alTerminar(k);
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

// Tells one failure on standard error and, when asked, in opciones.fallos.
void AnotarFallo(const OpcionesTrabajadores& opciones, const std::string& texto) {
    std::fprintf(stderr, "trvx: %s\n", texto.c_str());
    if (opciones.fallos) *opciones.fallos += texto + "\n";
}

std::string DescribirFin(int k, int estado) {
    // The exit status may be read only after WIFEXITED. The driver waits without asking for
    // stopped children, so the remaining case is death by a signal.
    if (WIFEXITED(estado)) return "worker " + std::to_string(k) + " exited with status " + std::to_string(WEXITSTATUS(estado));
    return "worker " + std::to_string(k) + " was killed by signal " + std::to_string(WTERMSIG(estado)) + " (" +
           strsignal(WTERMSIG(estado)) + ")";
}

// The live workers of one fan-out, and their outcome so far.
class Flota {
public:
    Flota(const OpcionesTrabajadores& opciones, const std::function<void(int, ContadorProgreso&)>& cuerpo,
          const AreaCompartida& area, CapturaSenales& captura)
        : opciones_(opciones), cuerpo_(cuerpo), area_(area), captura_(captura), driver_(::getpid()) {}

    std::size_t Vivos() const { return vivos_.size(); }
    std::vector<int> Numeros() const {
        std::vector<int> k;
        for (const auto& [pid, n] : vivos_) k.push_back(n);
        return k;
    }
    bool Bien() const { return ok_; }
    std::size_t Terminados() const { return terminados_; }
    bool Detenida() const { return senal_ != 0; }
    int Senal() const { return senal_; }

    // Starts worker k; false (and the failure told) when it cannot start.
    bool Arrancar(int k) {
        captura_.Bloquear();
        const pid_t pid = ::fork();
        // The child never leaves this branch, because VivirTrabajador ends in _exit; everything
        // below runs in the driver only.
        if (pid == 0) {
            captura_.EnHijo();
            VivirTrabajador(opciones_, cuerpo_, k, area_.Celda(static_cast<std::size_t>(k - 1)),
                            area_.Prestados(static_cast<std::size_t>(k - 1)), driver_);
        }
        // Saved at once, because the calls that follow may overwrite errno before the message is
        // built.
        const int error = errno;
        captura_.Desbloquear();
        if (pid < 0) {
            AnotarFallo(opciones_, "cannot start worker " + std::to_string(k) + ": " + std::strerror(error));
            ok_ = false;
            return false;
        }
        vivos_[pid] = k;
        return true;
    }

    // Passes a stop signal on to every live worker (once).
    void Detener(int senal) {
        // Esperar's result is passed here on every turn, so 0 means no signal. The first signal is
        // kept and later ones are dropped, which makes the message and the kills happen once.
        if (senal == 0 || senal_ != 0) return;
        senal_ = senal;
        std::fprintf(stderr, "trvx: %s received: stopping %zu running worker(s)\n", strsignal(senal),
                     vivos_.size());
        // A pid leaves vivos_ only once waitpid has reaped it, so the system cannot have given
        // these numbers to another process.
        for (const auto& [pid, k] : vivos_) ::kill(pid, senal);
    }

    // Reaps the workers that have ended.
    void Recoger() {
        for (auto it = vivos_.begin(); it != vivos_.end();) {
            int estado = 0;
            // WNOHANG keeps a running worker from blocking the loop; any result other than this
            // pid leaves the worker in the map for the next turn.
            if (::waitpid(it->first, &estado, WNOHANG) != it->first) {
                ++it;
                continue;
            }
            const int k = it->second;
            // erase returns the next element, so this path must not advance the iterator again; k
            // is copied out beforehand because the old element is gone.
            it = vivos_.erase(it);
            const bool bien = WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
            if (opciones_.alRecoger)
                opciones_.alRecoger(k, bien, bien ? "worker " + std::to_string(k) + " finished" : DescribirFin(k, estado));
            if (!bien) {
                // After a stop signal the single failures are not listed, since
                // EjecutarTrabajadores adds one line for the whole stop; they still clear ok_.
                if (senal_ == 0) AnotarFallo(opciones_, DescribirFin(k, estado));
                ok_ = false;
            } else {
                ++terminados_;
            }
        }
    }

private:
    const OpcionesTrabajadores& opciones_;
    const std::function<void(int, ContadorProgreso&)>& cuerpo_;
    const AreaCompartida& area_;
    CapturaSenales& captura_;
    // Taken before any fork, so that a child can compare it with getppid() and notice that its
    // driver has already gone.
    const pid_t driver_;
    std::map<pid_t, int> vivos_;  // pid -> worker number
    bool ok_ = true;
    int senal_ = 0;
    std::size_t terminados_ = 0;
};

// Deals `libres` idle processors to the live workers: each in turn to the
// worker whose work left per processor it would run on is largest (ties:
// the lower number), and publishes every worker's share.
void Prestar(const AreaCompartida& area, const OpcionesTrabajadores& opciones, const std::vector<int>& vivos,
             double unidadesPorPeso, std::size_t libres) {
    std::vector<double> resto;
    for (const int k : vivos) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // A worker without a weight counts as 1, so with no weights at all the processors are
        // spread evenly. For the others, progress beyond the estimate is cut to 0 rather than
        // going negative.
        double r = 1;
        if (i < opciones.pesos.size())
            r = std::max(0.0, opciones.pesos[i] * unidadesPorPeso - static_cast<double>(area.Hecho(i)));
        resto.push_back(r);
    }
    std::vector<std::int64_t> parte(vivos.size(), 0);
    // Each processor is dealt by work left over (processors already dealt + 1), the 1 being the
    // worker's own. With 100 and 30 left and four to deal, the first worker wins at 100, 50 and
    // 33.3, then its 25 loses to 30: shares 3 and 1.
    for (std::size_t n = 0; n < libres && !vivos.empty(); ++n) {
        std::size_t mejor = 0;
        for (std::size_t j = 1; j < vivos.size(); ++j) {
            const double a = resto[j] / static_cast<double>(parte[j] + 1);
            const double b = resto[mejor] / static_cast<double>(parte[mejor] + 1);
            if (a > b || (a == b && vivos[j] < vivos[mejor])) mejor = j;
        }
        ++parte[mejor];
    }
    // Zero shares are written as well, so a worker that loses its processors in a new deal sees
    // the lower count.
    for (std::size_t j = 0; j < vivos.size(); ++j) area.Prestar(static_cast<std::size_t>(vivos[j] - 1), parte[j]);
}

}  // namespace

void MostrarProgreso(std::uint64_t hecho, std::uint64_t total, double segundos, const std::string& cuenta) {
    std::fputs(("\r" + cuenta).c_str(), stderr);
    if (total > 0) {
        double f = static_cast<double>(hecho) / static_cast<double>(total);
        if (f > 1) f = 1;
        // Assumes a steady pace: 25% done after 30 s gives 30 * 0.75 / 0.25 = 90 s left. With
        // nothing done there is no pace to go by, and 0 is shown.
        double resto = f > 0 ? segundos * (1 - f) / f : 0;
        std::fprintf(stderr, "%5.1f%% done, %.0f s elapsed, about %.0f s left   ", 100 * f, segundos, resto);
    } else {
        std::fprintf(stderr, "%llu done, %.0f s elapsed   ", static_cast<unsigned long long>(hecho), segundos);
    }
    std::fflush(stderr);
}

LineaProgreso::LineaProgreso()
    : terminal_(::isatty(STDERR_FILENO) == 1), inicio_(std::chrono::steady_clock::now()) {}

bool LineaProgreso::Toca() {
    if (!terminal_) return false;
    // Mostrar uses this stored time both as the time spent and as the moment of the last drawing,
    // so Toca has to be called before it.
    ahora_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
    return ahora_ > 1 && ahora_ - ultima_ >= 0.2;
}

void LineaProgreso::Mostrar(std::uint64_t hecho, std::uint64_t total, const std::string& cuenta) {
    MostrarProgreso(hecho, total, ahora_, cuenta);
    mostrada_ = true;
    ultima_ = ahora_;
}

void LineaProgreso::Terminar() {
    if (mostrada_) std::fputs("\r\n", stderr);
    // Cleared so that a second call, such as the destructor's, prints no further line end.
    mostrada_ = false;
}

int ProcesadoresDisponibles() {
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (::sched_getaffinity(0, sizeof conjunto, &conjunto) != 0) return 1;
    return std::max(1, CPU_COUNT(&conjunto));
}

bool EjecutarTrabajadores(const OpcionesTrabajadores& opciones,
                          const std::function<void(int, ContadorProgreso&)>& cuerpo) {
    const int n = opciones.numTrabajadores;
    std::vector<int> pendientes;
    for (int k = 1; k <= n; ++k)
        if (!opciones.ejecutar || opciones.ejecutar(k)) pendientes.push_back(k);
    const std::size_t tope =
        static_cast<std::size_t>(opciones.maxSimultaneos > 0 ? opciones.maxSimultaneos : ProcesadoresDisponibles());

    AreaCompartida area(static_cast<std::size_t>(std::max(n, 1)));
    // Processors this fan-out may keep busy; once no further worker will
    // start, those its live workers do not hold are lent to them.
    const std::size_t ocupables = std::min(tope, pendientes.size());
    double pesoMio = 0;
    for (const int k : pendientes)
        if (static_cast<std::size_t>(k - 1) < opciones.pesos.size()) pesoMio += opciones.pesos[static_cast<std::size_t>(k - 1)];
    // Converts weights into progress units so that the two can be subtracted: 1000 units over
    // weights 2 and 3 make 200 per weight, or 600 units for the second worker. Without a total or
    // weights the factor is 1.
    const double unidadesPorPeso =
        pesoMio > 0 && opciones.trabajoTotal > 0 ? static_cast<double>(opciones.trabajoTotal) / pesoMio : 1;
    CapturaSenales captura;
    Flota flota(opciones, cuerpo, area, captura);
    std::size_t siguiente = 0;
    bool arranque = true;  // false after a worker could not start: the others already started still end

    LineaProgreso linea;
    for (;;) {
        while (arranque && !flota.Detenida() && flota.Vivos() < tope && siguiente < pendientes.size())
            arranque = flota.Arrancar(pendientes[siguiente++]);
        // Also the way out when no worker was selected: nothing has failed, so the result is true.
        if (flota.Vivos() == 0) break;
        const bool ultimos = !arranque || flota.Detenida() || siguiente == pendientes.size();
        // Lending waits until no further worker will start, because a freed processor goes first
        // to a pending worker. After a stop signal nothing more is dealt.
        const bool presta = ultimos && !flota.Detenida() && ocupables > flota.Vivos();
        if (presta) Prestar(area, opciones, flota.Numeros(), unidadesPorPeso, ocupables - flota.Vivos());
        // The wait in milliseconds is short while lending, so that shares follow the progress, and
        // 200 on a terminal to match the redraw interval of LineaProgreso.
        flota.Detener(captura.Esperar(presta ? 50 : linea.Terminal() ? 200 : 1000));
        flota.Recoger();
        if (linea.Toca()) {
            const std::string cuenta = opciones.unidades ? std::to_string(flota.Terminados()) + " of " +
                                                               std::to_string(pendientes.size()) + " " +
                                                               opciones.unidades + ", "
                                                         : "";
            // Sums the cells of all n workers; those not selected never write theirs and add 0.
            linea.Mostrar(area.Suma(static_cast<std::size_t>(n)), opciones.trabajoTotal, cuenta);
        }
    }
    linea.Terminar();
    if (opciones.senal) *opciones.senal = flota.Senal();
    if (flota.Detenida()) {
        AnotarFallo(opciones,
                    std::string("stopped by ") + strsignal(flota.Senal()) + " before every worker had finished");
        // Fails even when every worker reaped ended with status 0, since pending ones may never
        // have started.
        return false;
    }
    return flota.Bien();
}

}  // namespace trvx
