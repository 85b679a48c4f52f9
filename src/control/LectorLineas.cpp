#include "control/LectorLineas.h"

#include <cerrno>
#include <cstring>

namespace trvx {

LectorLineas::LectorLineas(const std::string& ruta) : f_(std::fopen(ruta.c_str(), "rb")) {
    if (!f_) razon_ = std::strerror(errno);
    buf_.resize(std::size_t{1} << 16);
}

bool LectorLineas::Siguiente(std::string_view& linea) {
    if (!f_) return false;
    linea_.clear();
    bool algo = false;
    for (;;) {
        if (ini_ == fin_) {
            if (eof_) break;
            fin_ = std::fread(buf_.data(), 1, buf_.size(), f_.get());
            ini_ = 0;
            if (fin_ < buf_.size()) eof_ = true;
            if (fin_ == 0) break;
        }
        const char* p = buf_.data() + ini_;
        const void* nl = std::memchr(p, '\n', fin_ - ini_);
        if (nl) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
            if (linea_.empty()) {
                linea = std::string_view(p, n);  // the whole line is in the buffer
                ini_ += n + 1;
                return true;
            }
            linea_.append(p, n);
            ini_ += n + 1;
            linea = linea_;
            return true;
        }
        linea_.append(p, fin_ - ini_);
        ini_ = fin_;
        algo = true;
    }
    if (!algo && linea_.empty()) return false;
    linea = linea_;
    return true;
}

}  // namespace trvx
