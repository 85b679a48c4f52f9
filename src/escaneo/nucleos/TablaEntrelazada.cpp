/*
 * Builds the interleaved copy in two stages. The sizing constructor fixes the dimensions and
 * reserves storage; CopiarVariable then fills one lane at a time, refreshing that lane's carrier
 * totals and the shared presence mask along the way. Converting a whole table runs both, row v
 * into variable v.
 */
#include "escaneo/nucleos/TablaEntrelazada.h"

#include <bit>
#include <cstdlib>
#include <new>

#include "control/Memoria.h"

namespace trvx {

TablaEntrelazada::TablaEntrelazada(const TablaGenotipos& t)
    : TablaEntrelazada(t.NumVariables(), static_cast<std::int32_t>(t.NumIndividuos()), t.TieneOtrosCodigos() ? 4 : 3) {
    for (std::int32_t v = 1; v <= numVariables_; ++v) CopiarVariable(v, t, v);
}

TablaEntrelazada::TablaEntrelazada(std::int32_t numVariables, std::int32_t numIndividuos, int planos)
    : numVariables_(numVariables),
      numIndividuos_(numIndividuos),
      palabras_(static_cast<std::size_t>((static_cast<std::int64_t>(numIndividuos) + 31) / 32)),
      planos_(planos) {
    tam_ = static_cast<std::size_t>(NumBloques()) * PalabrasBloque();
    totales_.assign(static_cast<std::size_t>(NumBloques()) * 3 * kCarriles, 0);
    presentes_.assign(palabras_, 0);
    const std::size_t bytes = ((tam_ * sizeof(std::uint32_t) + 63) / 64) * 64;
    if (bytes == 0) return;
    datos_ = ReservarTablaDe<std::uint32_t>(bytes);
}

void TablaEntrelazada::CopiarVariable(std::int32_t v, const TablaGenotipos& t, std::int32_t fila) {
    // Code 0 comes last, so a 3-plane table stops before it and the other plane indices stay the
    // same.
    static constexpr int kCodigo[4] = {1, 2, 3, 0};
    // Variable 18 lands in block 17 / 16 = 1, lane 17 % 16 = 1.
    const std::size_t b = static_cast<std::size_t>(v - 1) / kCarriles;
    const std::size_t l = static_cast<std::size_t>(v - 1) % kCarriles;
    std::uint32_t* bloque = datos_.get() + b * PalabrasBloque();
    for (int q = 0; q < planos_; ++q) {
        const std::uint64_t* plano = t.Plano(fila, kCodigo[q]);
        for (std::size_t i = 0; i < palabras_; ++i) {
            const std::uint64_t palabra = plano[i / 2];
            // Even i takes the low half, odd i the high: i = 5 reads the top of plano[2].
            const auto w = static_cast<std::uint32_t>(i % 2 ? palabra >> 32 : palabra);
            bloque[(i * static_cast<std::size_t>(planos_) + static_cast<std::size_t>(q)) * kCarriles + l] = w;
            if (q < 3) presentes_[i] |= w;
        }
        if (q < 3) {
            std::int32_t n = 0;
            for (std::size_t i = 0; i < t.Palabras(); ++i) n += std::popcount(plano[i]);
            // Assigned, not added, so copying a variable again replaces its count.
            totales_[(b * 3 + static_cast<std::size_t>(q)) * kCarriles + l] = n;
        }
    }
}

}  // namespace trvx
