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
#include <cstdint>
#include <functional>
#include <string>

namespace trvx {

// Per-worker progress counter in memory shared with the driver. Only the
// worker writes its own counter.
class ContadorProgreso {
public:
    ContadorProgreso() = default;
    explicit ContadorProgreso(volatile std::uint64_t* celda) : celda_(celda) {}
    void Sumar(std::uint64_t n) {
        if (celda_) *celda_ = *celda_ + n;
    }

private:
    volatile std::uint64_t* celda_ = nullptr;
};

struct OpcionesTrabajadores {
    int numTrabajadores = 1;
    // Units of work over all workers (for the share shown); 0 shows no share.
    std::uint64_t trabajoTotal = 0;
    // Which workers to run; none given runs all. The others are skipped:
    // they neither start nor count as failed.
    std::function<bool(int k)> ejecutar = nullptr;
    // Most workers alive at once; 0 takes ProcesadoresDisponibles().
    int maxSimultaneos = 0;
    // Called in worker k's process after its body returned without error
    // (its files are closed); an exception from it fails the worker.
    std::function<void(int k)> alTerminar = nullptr;
    // When given, receives one line per failure ("worker 3 exited with
    // status 1"), for a caller that reports failures elsewhere.
    std::string* fallos = nullptr;
};

// Processors this process may run on (its affinity mask), at least 1.
int ProcesadoresDisponibles();

// Runs cuerpo(k, progreso) for k = 1..numTrabajadores (those `ejecutar`
// accepts), each in its own child process, started in increasing k. Returns
// true when every worker that ran ended with status 0 and no stop signal came. Standard output must be flushed by the caller before this call.
bool EjecutarTrabajadores(const OpcionesTrabajadores& opciones,
                          const std::function<void(int k, ContadorProgreso& progreso)>& cuerpo);

}  // namespace trvx
