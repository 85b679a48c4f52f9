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
// processors busy. Once no further worker will start, each processor that a
// live worker no longer holds goes to a pool in the same shared area, from
// which a worker may borrow it for a helper thread (and gives it back when
// the helper ends). A worker killed with borrowed processors does not give
// them back: the pool only lends less.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace trvx {

// A worker's link to the memory it shares with the driver: its progress
// counter (only the worker writes it) and the pool of idle processors.
// Default-constructed it counts nothing and lends no processor.
class ContadorProgreso {
public:
    ContadorProgreso() = default;
    ContadorProgreso(volatile std::uint64_t* celda, std::int64_t* libres) : celda_(celda), libres_(libres) {}
    void Sumar(std::uint64_t n) {
        if (celda_) *celda_ = *celda_ + n;
    }

    // Takes one idle processor from the pool; false when none is free.
    bool TomarProcesador() {
        if (!libres_) return false;
        std::atomic_ref<std::int64_t> libres(*libres_);
        for (std::int64_t v = libres.load(std::memory_order_relaxed); v > 0;)
            if (libres.compare_exchange_weak(v, v - 1, std::memory_order_relaxed)) return true;
        return false;
    }
    void DevolverProcesador() {
        if (libres_) std::atomic_ref<std::int64_t>(*libres_).fetch_add(1, std::memory_order_relaxed);
    }

private:
    volatile std::uint64_t* celda_ = nullptr;
    std::int64_t* libres_ = nullptr;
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
