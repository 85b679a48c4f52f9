#pragma once
// The rows that `--gap` and `--direction same` leave out of a report.
//
// `--gap KB`: a row in which two of its variables lie on one chromosome less
// than KB kilobases apart (positions from variables.tsv; exactly KB kb apart
// is kept). Two neighbours in linkage are one signal, not an interaction. A
// variable whose chromosome or position is unknown is near no other.
//
// `--direction same`: a row whose studies' effects do not all point one way
// (see MismaDireccion).
//
// A row that both would leave out is counted under the gap.
#include <cstdint>
#include <string>
#include <vector>

#include "informe/cifras/Clasificacion.h"
#include "informe/corrida/CatalogoVariables.h"

namespace trvx {

class FiltrosInforme : public FiltroFilas {
public:
    // `K` variables per row; `distanciaKb` 0 leaves out none.
    FiltrosInforme(const CatalogoVariables& catalogo, std::int32_t numVariables, int K, double distanciaKb,
                   bool mismaDireccion);
    bool Admite(const FilaInforme& f) override;
    std::uint64_t PorDistancia() const { return porDistancia_; }
    std::uint64_t PorDireccion() const { return porDireccion_; }
    // True when variables v and w of a row are too close.
    bool Cercanas(std::int32_t v, std::int32_t w) const;

private:
    int K_;
    double distancia_;  // in base pairs
    bool mismaDireccion_;
    std::vector<std::int32_t> cromosoma_;  // element v: its chromosome's number, -1 when unknown
    std::vector<std::int64_t> posicion_;   // element v: its position, -1 when unknown
    std::uint64_t porDistancia_ = 0, porDireccion_ = 0;
};

}  // namespace trvx
