#pragma once
// Signals during a worker fan-out. While an object of this type lives, the
// driver catches SIGTERM and SIGINT (a scheduler cancelling the job, or
// Ctrl-C) and SIGCHLD (a worker ended); each arrival wakes Esperar. The
// handlers only write one byte into a pipe, so a signal that reaches any
// thread of the process is seen by the thread that waits. The previous
// dispositions come back when the object goes away.
//
// A child forked while the object lives calls EnHijo first: it gets the
// default dispositions and the signal mask the process had before.
#include <csignal>

namespace trvx {

class CapturaSenales {
public:
    CapturaSenales();
    ~CapturaSenales();
    CapturaSenales(const CapturaSenales&) = delete;
    CapturaSenales& operator=(const CapturaSenales&) = delete;

    // Blocks the caught signals in the calling thread (around a fork, so
    // that the child cannot run the driver's handlers), and unblocks them.
    void Bloquear();
    void Desbloquear();
    // In a child just forked (signals still blocked): default dispositions,
    // the original mask, the pipe closed.
    void EnHijo();

    // Waits until a signal arrives or `milisegundos` pass (-1: no limit).
    // Returns SIGTERM or SIGINT when one of them arrived since the last call,
    // else 0.
    int Esperar(int milisegundos);

private:
    int tubo_[2] = {-1, -1};
    struct sigaction anteriores_[3] = {};
    sigset_t mascaraAnterior_{};
};

}  // namespace trvx
