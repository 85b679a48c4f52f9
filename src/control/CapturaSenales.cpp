/*
 * Turns signals into bytes on a pipe so that a waiting thread can handle them in ordinary code.
 * The constructor creates the pipe and installs the handler, the handler writes the signal number,
 * and Esperar polls and drains the pipe. Around a fork the driver calls Bloquear and Desbloquear,
 * and the child calls EnHijo.
 */
#include "control/CapturaSenales.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "control/ErrorFatal.h"

namespace trvx {

namespace {

// The order matters: anteriores_[i] holds the previous disposition of kSenales[i].
constexpr int kSenales[3] = {SIGTERM, SIGINT, SIGCHLD};

// Write end of the pipe of the fan-out under way. A signal handler can reach
// nothing else; only one fan-out runs at a time in a process.
volatile sig_atomic_t gFdAviso = -1;

extern "C" void AvisarSenal(int senal) {
    // write may change errno, which the interrupted code could be about to read.
    const int guardado = errno;
    const unsigned char byte = static_cast<unsigned char>(senal);
    if (gFdAviso >= 0) {
        // A full pipe already holds a wake-up; the byte may be dropped.
        [[maybe_unused]] ssize_t r = ::write(gFdAviso, &byte, 1);
    }
    errno = guardado;
}

sigset_t ConjuntoCapturado() {
    sigset_t s;
    sigemptyset(&s);
    for (int senal : kSenales) sigaddset(&s, senal);
    return s;
}

}  // namespace

CapturaSenales::CapturaSenales() {
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the draining loop in
    // Esperar ends when the pipe is empty.
    if (::pipe2(tubo_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw ErrorFatal("", std::string("cannot create the pipe that watches the workers: ") + std::strerror(errno));
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    gFdAviso = tubo_[1];
    // With a null new set this just reads the current mask, which EnHijo restores later.
    pthread_sigmask(SIG_SETMASK, nullptr, &mascaraAnterior_);
    struct sigaction sa = {};
    sa.sa_handler = AvisarSenal;
    sigemptyset(&sa.sa_mask);
    // SA_NOCLDSTOP keeps a worker that is merely stopped from causing a wake-up.
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    for (int i = 0; i < 3; ++i) ::sigaction(kSenales[i], &sa, &anteriores_[i]);
}

CapturaSenales::~CapturaSenales() {
    // Handlers go first, then the descriptor, then the pipe, so that no handler writes to a closed
    // or reused descriptor.
    for (int i = 0; i < 3; ++i) ::sigaction(kSenales[i], &anteriores_[i], nullptr);
    gFdAviso = -1;
    ::close(tubo_[0]);
    ::close(tubo_[1]);
}

void CapturaSenales::Bloquear() {
    const sigset_t s = ConjuntoCapturado();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void CapturaSenales::Desbloquear() {
    const sigset_t s = ConjuntoCapturado();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

void CapturaSenales::EnHijo() {
    gFdAviso = -1;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int senal : kSenales) ::sigaction(senal, &sa, nullptr);
    ::close(tubo_[0]);
    ::close(tubo_[1]);
    // Last on purpose: a signal held back since the fork is delivered here and must meet the
    // default disposition.
    pthread_sigmask(SIG_SETMASK, &mascaraAnterior_, nullptr);
}

int CapturaSenales::Esperar(int milisegundos) {
    // The result of poll is not needed: after a timeout or an interruption the read below takes
    // whatever is there.
    pollfd p{tubo_[0], POLLIN, 0};
    ::poll(&p, 1, milisegundos);
    int recibida = 0;
    unsigned char bytes[64];
    ssize_t n;
    // Drains everything, so several signals cost one wake-up. The last SIGTERM or SIGINT wins, and
    // SIGCHLD alone leaves 0.
    while ((n = ::read(tubo_[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (bytes[i] == SIGTERM || bytes[i] == SIGINT) recibida = bytes[i];
    return recibida;
}

}  // namespace trvx
