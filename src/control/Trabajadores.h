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
// Progress: each worker may publish how many units of work it has done in a
// small shared area (ContadorProgreso); when standard error is a terminal the
// driver shows one progress line on standard error while it waits.
#include <cstdint>
#include <functional>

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
};

// Runs cuerpo(k, progreso) for k = 1..numTrabajadores, each in its own child
// process, forked in increasing k. Returns true when every worker ended with
// status 0. Standard output must be flushed by the caller before this call.
bool EjecutarTrabajadores(const OpcionesTrabajadores& opciones,
                          const std::function<void(int k, ContadorProgreso& progreso)>& cuerpo);

}  // namespace trvx
