/*
 * Collects text in buf_, whose first usado_ bytes are pending, and hands it to write when room
 * runs out or on Vaciar and Cerrar. fd_ is -1 while no file is open. Appending belongs between a
 * successful Abrir and Cerrar, since flushing needs a valid descriptor.
 */
#include "salida/FicheroSalida.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "control/ErrorFatal.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

// Zeroing usado_ when the buffer is taken keeps libre() from wrapping below zero in the source,
// and its fd_ of -1 leaves one owner to close the descriptor.
FicheroSalida::FicheroSalida(FicheroSalida&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      ruta_(std::move(o.ruta_)),
      razon_(std::move(o.razon_)),
      buf_(std::move(o.buf_)),
      usado_(std::exchange(o.usado_, 0)) {}

FicheroSalida& FicheroSalida::operator=(FicheroSalida&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        ruta_ = std::move(o.ruta_);
        razon_ = std::move(o.razon_);
        buf_ = std::move(o.buf_);
        usado_ = std::exchange(o.usado_, 0);
    }
    return *this;
}

FicheroSalida::~FicheroSalida() {
    if (fd_ < 0) return;
    // Best effort only: errors are reported by an explicit Cerrar().
    std::size_t hecho = 0;
    while (hecho < usado_) {
        ssize_t n = ::write(fd_, buf_.data() + hecho, usado_ - hecho);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) hecho += static_cast<std::size_t>(n);
    }
    ::close(fd_);
}

bool FicheroSalida::Abrir(const std::string& ruta, std::size_t tamBuffer) {
    if (fd_ >= 0) Cerrar();
    ruta_ = ruta;
    fd_ = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        razon_ = std::strerror(errno);
        return false;
    }
    razon_.clear();
    buf_.resize(std::max<std::size_t>(tamBuffer, 1));
    usado_ = 0;
    return true;
}

void FicheroSalida::Entero(std::int64_t v) {
    // The converter writes straight into buf_ without knowing its size, so room for the longest
    // text must exist first; the end pointer it returns gives the new usado_.
    if (libre() < kMaxTextoNumero) HacerSitio(kMaxTextoNumero);
    usado_ = static_cast<std::size_t>(EscribirEntero(buf_.data() + usado_, v) - buf_.data());
}

void FicheroSalida::RealG(double v) {
    if (libre() < kMaxTextoNumero) HacerSitio(kMaxTextoNumero);
    usado_ = static_cast<std::size_t>(EscribirG(buf_.data() + usado_, v) - buf_.data());
}

void FicheroSalida::RealF3(double v) {
    if (libre() < kMaxTextoF3) HacerSitio(kMaxTextoF3);
    usado_ = static_cast<std::size_t>(EscribirF3(buf_.data() + usado_, v) - buf_.data());
}

void FicheroSalida::HacerSitio(std::size_t n) {
    Vaciar();
    // After the flush the whole buffer is free, so it grows only when n exceeds its full size.
    if (n > buf_.size()) buf_.resize(n);
}

void FicheroSalida::Vaciar() {
    std::size_t hecho = 0;
    while (hecho < usado_) {
        ssize_t n = ::write(fd_, buf_.data() + hecho, usado_ - hecho);
        if (n < 0) {
            if (errno == EINTR) continue;
            FallarEscritura(errno);
        }
        if (n == 0) FallarEscritura(EIO);
        // A write may accept only part: of 100 bytes, 60 taken leaves hecho at 60 and the next
        // call sends the last 40.
        hecho += static_cast<std::size_t>(n);
    }
    usado_ = 0;
}

void FicheroSalida::Cerrar() {
    if (fd_ < 0) return;
    Vaciar();
    // Cleared before the close so that the destructor does not repeat one that failed.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        int err = errno;
        throw ErrorFatal("", "write error on " + ruta_ + ": " + std::strerror(err));
    }
}

void FicheroSalida::FallarEscritura(int err) {
    usado_ = 0;
    ::close(std::exchange(fd_, -1));
    throw ErrorFatal("", "write error on " + ruta_ + ": " + std::strerror(err));
}

}  // namespace trvx
