/*
 * Reads a file in blocks of 64 KiB and hands out its lines as views. A line that lies whole in the
 * block is returned without copying; one that crosses a refill is pieced together in linea_.
 * Failures to open are kept as a reason for the caller to query, whereas read errors and lines
 * over the limit throw.
 */
#include "control/LectorLineas.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "control/ErrorFatal.h"

namespace trvx {

namespace {

// Reason why a file of this kind is not read; empty for one that is.
std::string RazonTipo(const struct stat& st, bool soloRegular) {
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (soloRegular && !S_ISREG(st.st_mode)) return "is not a regular file";
    return "";
}

}  // namespace

std::string CitaLinea(std::string_view linea) {
    constexpr std::size_t kMaxCita = 80;
    if (linea.size() <= kMaxCita) return std::string(linea);
    return std::string(linea.substr(0, kMaxCita)) + "... (" + std::to_string(linea.size()) + " characters)";
}

OpcionesLectura LecturaAcotada(std::size_t maxLinea) {
    OpcionesLectura o;
    o.soloRegular = true;
    o.maxLinea = maxLinea;
    return o;
}

LectorLineas::LectorLineas(const std::string& ruta, OpcionesLectura opciones)
    : ruta_(ruta), maxRetenido_(opciones.maxRetenido), maxLinea_(opciones.maxLinea) {
    struct stat st {};
    if (opciones.soloRegular) {
        if (::stat(ruta.c_str(), &st) != 0) {
            razon_ = std::strerror(errno);
            return;
        }
        razon_ = RazonTipo(st, true);
        if (!razon_.empty()) return;
    }
    f_.reset(std::fopen(ruta.c_str(), "rb"));
    if (!f_) {
        razon_ = std::strerror(errno);
        return;
    }
    // Checks the opened file itself, since the path may have come to name something else after the
    // stat above. Without soloRegular this is the only check that catches a directory, which fopen
    // can open for reading.
    if (::fstat(::fileno(f_.get()), &st) == 0) razon_ = RazonTipo(st, opciones.soloRegular);
    if (!razon_.empty()) {
        f_.reset();
        return;
    }
    buf_.resize(std::size_t{1} << 16);
}

void LectorLineas::RechazarLarga() const {
    // numLinea_ counts the lines already returned, so the one being read is the next.
    throw ErrorFatal("", ruta_ + " line " + std::to_string(numLinea_ + 1) + ": longer than " +
                             std::to_string(maxLinea_) + " characters");
}

bool LectorLineas::Siguiente(std::string_view& linea) {
    if (!f_) return false;
    linea_.clear();
    bool algo = false;      // characters of this line already consumed
    std::size_t largo = 0;  // and how many
    auto retener = [&](const char* p, std::size_t n) {
        largo += n;
        if (largo > maxLinea_) RechazarLarga();
        // largo also counts dropped characters, so maxLinea_ applies to the real length. With
        // maxRetenido_ 10 and 8 characters held, a piece of 5 adds 2 to linea_ and 5 to largo.
        linea_.append(p, std::min(n, maxRetenido_ - std::min(maxRetenido_, linea_.size())));
    };
    for (;;) {
        if (ini_ == fin_) {
            if (eof_) break;
            fin_ = std::fread(buf_.data(), 1, buf_.size(), f_.get());
            ini_ = 0;
            if (fin_ < buf_.size()) {
                eof_ = true;
                // Saved at once, because later library calls may change errno before the message
                // is built.
                const int error = errno;
                if (std::ferror(f_.get()))
                    throw ErrorFatal("", "cannot read " + ruta_ + ": " + std::strerror(error));
            }
            if (fin_ == 0) break;
        }
        const char* p = buf_.data() + ini_;
        const void* nl = std::memchr(p, '\n', fin_ - ini_);
        if (nl) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
            if (!algo) {
                if (n > maxLinea_) RechazarLarga();
                linea = std::string_view(p, std::min(n, maxRetenido_));  // the whole line is in the buffer
                ini_ += n + 1;
                ++numLinea_;
                return true;
            }
            retener(p, n);
            ini_ += n + 1;
            linea = linea_;
            ++numLinea_;
            return true;
        }
        // No line end in the rest of the block: keep it and mark the block as used up, so that the
        // next pass refills it.
        retener(p, fin_ - ini_);
        ini_ = fin_;
        algo = true;
    }
    if (!algo) return false;
    linea = linea_;
    ++numLinea_;
    return true;
}

std::string RazonNoLegible(const std::string& ruta, OpcionesLectura opciones) {
    const LectorLineas lector(ruta, opciones);
    return lector.Abierto() ? std::string() : lector.Razon();
}

}  // namespace trvx
