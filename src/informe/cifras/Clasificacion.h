#pragma once
// The rows of a report as they are ranked: the strongest first by their
// weakest-study figure, ties in the order the results were read. With a
// limit only the strongest rows are kept (a heap of that size), so memory
// follows the limit, not the number of results.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "informe/corrida/LectorResultados.h"

namespace trvx {

// One row, small enough to keep millions: its figures are computed again
// when it is written.
struct FilaInforme {
    double clave = 0;            // weakest-study figure; NaN ranks last
    std::uint64_t orden = 0;     // reading order
    std::uint32_t registro = 0;  // result record (a fuzzy record spans 3^K rows)
    std::array<std::int32_t, 5> X{};
    std::array<std::int8_t, 5> G{};
    std::int32_t modelo = -1;  // index of the model (epistatic-model scan)
    Veredicto veredicto = Veredicto::kNinguno;
    // The studies' effects do not all point one way (combination rows).
    bool opuesta = false;
};

// True when `a` ranks before `b`.
inline bool VaAntes(const FilaInforme& a, const FilaInforme& b) {
    const bool na = std::isnan(a.clave), nb = std::isnan(b.clave);
    if (na != nb) return nb;
    if (!na && a.clave != b.clave) return a.clave > b.clave;
    return a.orden < b.orden;
}

// Decides which rows the report leaves out before it ranks them.
class FiltroFilas {
public:
    virtual ~FiltroFilas() = default;
    virtual bool Admite(const FilaInforme& f) = 0;
};

class Clasificacion {
public:
    // nullopt: keep every row. `filtro`, when given, must outlive this; the
    // rows it refuses are not ranked, so that a limit keeps the strongest
    // of the rest.
    explicit Clasificacion(std::optional<std::uint64_t> limite, FiltroFilas* filtro = nullptr)
        : limite_(limite), filtro_(filtro) {}
    void Anadir(const FilaInforme& f);
    // Rows added so far (kept, left out or refused by the filter).
    std::uint64_t Vistas() const { return vistas_; }
    // The kept rows, ranked; the container is left empty.
    std::vector<FilaInforme> Ordenadas();

private:
    std::optional<std::uint64_t> limite_;
    FiltroFilas* filtro_;
    std::vector<FilaInforme> filas_;  // a heap whose top is the weakest kept row, when limited
    std::uint64_t vistas_ = 0;
};

}  // namespace trvx
