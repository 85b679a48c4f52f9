#pragma once
// The fields of one report row, or of its header, as an analysis's table
// computes them and before any writer prints them: texts, whole numbers, and
// figures to be printed "%g" or "%.3f". The cells are kept from one row to
// the next, so that a row reuses their storage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

class FilaCifras {
public:
    enum class Tipo : std::uint8_t { kTexto, kEntero, kRealG, kRealF3 };
    struct Cifra {
        Tipo tipo = Tipo::kTexto;
        std::string texto;
        std::int64_t entero = 0;
        double real = 0;
    };

    void Texto(std::string_view t) { Nueva(Tipo::kTexto).texto.assign(t); }
    void Entero(std::int64_t v) { Nueva(Tipo::kEntero).entero = v; }
    void RealG(double v) { Nueva(Tipo::kRealG).real = v; }    // "%g", as the analyses' reports print it
    void RealF3(double v) { Nueva(Tipo::kRealF3).real = v; }  // "%.3f"
    // A new row: no cell.
    void Vaciar() { n_ = 0; }
    std::size_t Tamano() const { return n_; }
    const Cifra& operator[](std::size_t i) const { return cifras_[i]; }

private:
    Cifra& Nueva(Tipo tipo) {
        if (n_ == cifras_.size()) cifras_.emplace_back();
        Cifra& c = cifras_[n_++];
        c.tipo = tipo;
        return c;
    }

    std::vector<Cifra> cifras_;
    std::size_t n_ = 0;
};

}  // namespace trvx
