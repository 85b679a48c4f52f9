#pragma once
// Rows of a tab-separated table: fields joined by tabs, each row ended by a
// line end. Texts are written as given, with any tab or line end in them
// replaced by a blank so that a field never splits a row.
#include <cstdint>
#include <string_view>

#include "informe/cifras/FilaCifras.h"
#include "salida/FicheroSalida.h"

namespace trvx {

// The fields of a row as an analysis's table hands them (FilaCifras).
class EscritorTSV final : public FilaCifras {
public:
    explicit EscritorTSV(FicheroSalida& f) : f_(f) {}
    // A "# " line before the header.
    void Comentario(std::string_view texto);
    void Texto(std::string_view texto) override;
    void Entero(std::int64_t v) override;
    void RealG(double v) override;   // "%g", as the analyses' reports print it
    void RealF3(double v) override;  // "%.3f"
    void FinFila();

private:
    void Separar();
    FicheroSalida& f_;
    bool primero_ = true;
};

}  // namespace trvx
