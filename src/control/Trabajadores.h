#pragma once
// Worker fan-out shared by every scan driver: one forked process per worker,
// numbered from 1, and a driver that waits for all of them.
//
// A worker body runs in the child only. It may throw ErrorFatal: the child
// then prints the message (standard output) and detail (standard error) and
// leaves with status 1. Every child leaves through _exit after flushing
// standard output. The driver reaps every child and tells a failure (non-zero
// status, or killed by a signal) to standard error; the caller decides what to
// do once all have ended.
//
// At most a given number of workers run at once (by default the processor
// count this process may run on); the others start, in increasing k, as
// earlier ones end. SIGTERM or SIGINT to the driver is passed on to every
// live worker, no further worker starts, and the fan-out fails once all have
// ended. A worker whose driver dies stops too (it is killed with it).
//
// Progress: each worker may publish how many units of work it has done in a
// small shared area (ContadorProgreso); when standard error is a terminal the
// driver shows one progress line on standard error while it waits.
//
// Idle processors: the fan-out keeps at most min(limit, workers it runs)
// processors busy. Once no further worker will start, the processors that
// ended workers held are lent to the live workers with the most work left
// (their range's weight less the progress they published), for helper
// threads: the driver publishes each worker's share in the shared area and
// deals it again whenever a worker ends, and every 50 ms while it lends.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trvx {

// A worker's link to the memory it shares with the driver: its progress
// counter (only the worker writes it) and the number of idle processors the
// driver lends it now (only the driver writes it). Default-constructed it
// counts nothing and is lent nothing.
class ContadorProgreso {
public:
    ContadorProgreso() = default;
    ContadorProgreso(volatile std::uint64_t* celda, std::int64_t* prestados) : celda_(celda), prestados_(prestados) {}
    void Sumar(std::uint64_t n) {
        if (celda_) *celda_ = *celda_ + n;
    }
    // Processors lent to this worker's helper threads.
    int Prestados() const {
        if (!prestados_) return 0;
        const std::int64_t n = std::atomic_ref<std::int64_t>(*prestados_).load(std::memory_order_relaxed);
        return n > 0 ? static_cast<int>(n) : 0;
    }

private:
    volatile std::uint64_t* celda_ = nullptr;
    std::int64_t* prestados_ = nullptr;
};

struct OpcionesTrabajadores {
    int numTrabajadores = 1;
    // Units of work over all workers (for the share shown); 0 shows no share.
    std::uint64_t trabajoTotal = 0;
    // Weight of each worker's range (element k - 1 for worker k), in the
    // units of trabajoTotal up to one factor; idle processors are lent by
    // the work left. None given: each live worker counts alike.
    std::vector<double> pesos = {};
    // Which workers to run; none given runs all. The others are skipped:
    // they neither start nor count as failed.
    std::function<bool(int k)> ejecutar = nullptr;
    // Most workers alive at once; 0 takes ProcesadoresDisponibles().
    int maxSimultaneos = 0;
    // Called in worker k's process after its body returned without error
    // (its files are closed); an exception from it fails the worker.
    std::function<void(int k)> alTerminar = nullptr;
    // Called first in each worker's process, just after the fork.
    std::function<void()> alNacer = nullptr;
    // Called in the driver as each worker it started ends: its number,
    // whether it ended with status 0, and how it ended in words ("worker 3
    // finished", "worker 3 exited with status 1").
    std::function<void(int k, bool bien, const std::string& fin)> alRecoger = nullptr;
    // When given, receives the stop signal (SIGTERM, SIGINT) that stopped
    // the fan-out, or 0.
    int* senal = nullptr;
    // When given, receives one line per failure ("worker 3 exited with
    // status 1"), for a caller that reports failures elsewhere.
    std::string* fallos = nullptr;
    // When given, the progress line begins with the workers finished out of
    // those this process runs, in these units ("3 of 100 permutations, ").
    const char* unidades = nullptr;
};

// The progress line on standard error, redrawn in place: `cuenta` (e.g.
// "3 of 100 permutations, "), then the share of `total` done with the time
// spent and left, or the units done when the total is not known.
void MostrarProgreso(std::uint64_t hecho, std::uint64_t total, double segundos, const std::string& cuenta);

// When that line is drawn: only while standard error is a terminal, after
// the first second, at most every 0.2 s; a line drawn is ended with a line
// end by Terminar (or at the end of the object's life).
class LineaProgreso {
public:
    LineaProgreso();
    ~LineaProgreso() { Terminar(); }
    LineaProgreso(const LineaProgreso&) = delete;
    LineaProgreso& operator=(const LineaProgreso&) = delete;

    bool Terminal() const { return terminal_; }
    // Whether the line is due now; then Mostrar draws it.
    bool Toca();
    void Mostrar(std::uint64_t hecho, std::uint64_t total, const std::string& cuenta);
    void Terminar();

private:
    bool terminal_, mostrada_ = false;
    std::chrono::steady_clock::time_point inicio_;
    double ahora_ = 0, ultima_ = 0;
};

// Processors this process may run on (its affinity mask), at least 1.
int ProcesadoresDisponibles();

// Runs cuerpo(k, progreso) for k = 1..numTrabajadores (those `ejecutar`
// accepts), each in its own child process, started in increasing k. Returns
// true when every worker that ran ended with status 0 and no stop signal came. Standard output must be flushed by the caller before this call.
bool EjecutarTrabajadores(const OpcionesTrabajadores& opciones,
                          const std::function<void(int k, ContadorProgreso& progreso)>& cuerpo);

}  // namespace trvx
