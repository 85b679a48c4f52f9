#pragma once
// An output file written through one large buffer, append only. Every write
// error is detected, including those that only show at the final flush or at
// close, and reported as an ErrorFatal naming the file and the system's
// reason. Files are opened for writing, created or emptied.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

class FicheroSalida {
public:
    FicheroSalida() = default;
    FicheroSalida(const FicheroSalida&) = delete;
    FicheroSalida& operator=(const FicheroSalida&) = delete;
    FicheroSalida(FicheroSalida&& o) noexcept;
    FicheroSalida& operator=(FicheroSalida&& o) noexcept;
    // Closes without reporting: call Cerrar() to learn about write errors.
    ~FicheroSalida();

    static constexpr std::size_t kTamBufferPorDefecto = std::size_t{1} << 20;

    // Opens `ruta` for writing (created or emptied), with a buffer of
    // `tamBuffer` bytes. Returns false, with the system's reason in Razon(),
    // when it cannot be opened.
    bool Abrir(const std::string& ruta, std::size_t tamBuffer = kTamBufferPorDefecto);
    bool Abierto() const { return fd_ >= 0; }
    const std::string& Ruta() const { return ruta_; }
    const std::string& Razon() const { return razon_; }

    void Texto(std::string_view s) {
        if (s.size() > libre()) HacerSitio(s.size());
        std::memcpy(buf_.data() + usado_, s.data(), s.size());
        usado_ += s.size();
    }
    void Caracter(char c) {
        if (libre() < 1) HacerSitio(1);
        buf_[usado_++] = c;
    }
    void Entero(std::int64_t v);  // "%d"
    void RealG(double v);         // "%g"
    void RealF3(double v);        // "%.3f"

    // Writes what is buffered; throws ErrorFatal on a write error.
    void Vaciar();
    // Writes what is buffered and closes; throws ErrorFatal on any error.
    // Closing a file that is not open does nothing.
    void Cerrar();

private:
    std::size_t libre() const { return buf_.size() - usado_; }
    void HacerSitio(std::size_t n);
    [[noreturn]] void FallarEscritura(int err);

    int fd_ = -1;
    std::string ruta_;
    std::string razon_;
    std::vector<char> buf_;
    std::size_t usado_ = 0;
};

}  // namespace trvx
