/*
 * Keeps a study's genotypes as bit planes in one block of words, sized by the constructor and
 * filled a variable at a time. Plane c of variable v starts at word ((v - 1) * 4 + c) * palabras_,
 * which both filling and lookup rely on.
 */
#include "datos/TablaGenotipos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "control/Memoria.h"
#include "datos/CodificarLinea.h"

namespace trvx {

namespace {

// Rounds up to whole words: 64 individuals take 1 word, 65 take 2.
std::uint64_t PalabrasPlano(std::int64_t numIndividuos) {
    return numIndividuos > 0 ? (static_cast<std::uint64_t>(numIndividuos) + 63) / 64 : 0;
}

}  // namespace

std::uint64_t TablaGenotipos::BytesNecesarios(std::int32_t numVariables, std::int64_t numIndividuos) {
    const std::uint64_t v = numVariables > 0 ? static_cast<std::uint64_t>(numVariables) : 0;
    const std::uint64_t palabras = MultiplicarSaturado(MultiplicarSaturado(v, 4), PalabrasPlano(numIndividuos));
    const std::uint64_t bytes = MultiplicarSaturado(palabras, sizeof(std::uint64_t));
    // Rounds up to a multiple of 64 bytes, testing first so that adding 63 cannot wrap. One
    // variable of 10 individuals needs 4 words, 32 bytes, and gets 64.
    return bytes > kSinLimite - 63 ? kSinLimite : (bytes + 63) / 64 * 64;
}

TablaGenotipos::TablaGenotipos(std::int32_t numVariables, std::int64_t numIndividuos)
    : numVariables_(numVariables),
      numIndividuos_(numIndividuos),
      palabras_(static_cast<std::size_t>(PalabrasPlano(numIndividuos))) {
    const std::uint64_t bytes = BytesNecesarios(numVariables, numIndividuos);
    if (bytes == kSinLimite || bytes > SIZE_MAX) throw std::bad_alloc();
    // Counts the words in use without that rounding, so Bytes() can be less than what was
    // allocated.
    tam_ = static_cast<std::size_t>(numVariables) * 4 * palabras_;
    if (bytes > 0) {
        datos_ = ReservarTablaDe<std::uint64_t>(static_cast<std::size_t>(bytes));
    }
}

int TablaGenotipos::Codigo(std::int32_t v, std::int64_t j) const {
    // Individual 65 is bit 0 of word 1.
    const std::size_t w = static_cast<std::size_t>(j - 1) / 64;
    const std::uint64_t bit = std::uint64_t{1} << ((j - 1) % 64);
    for (int c = 0; c < 4; ++c)
        if (Plano(v, c)[w] & bit) return c;
    return 4;
}

void TablaGenotipos::RellenarVariable(std::int32_t v, std::string_view linea) {
    std::uint64_t* planos[4] = {PlanoEscritura(v, 0), PlanoEscritura(v, 1), PlanoEscritura(v, 2),
                                PlanoEscritura(v, 3)};
    const std::size_t individuos = static_cast<std::size_t>(numIndividuos_);
    const std::size_t leidos = std::min(linea.size(), individuos);
    std::uint64_t otros = 0;
    // 64 individuals per word; the last, partial word is coded from a copy
    // padded with missing genotypes, and its bits past the individuals are
    // cleared.
    for (std::size_t w = 0; w < palabras_; ++w) {
        const std::size_t base = w * 64;
        char relleno[64];
        const char* bloque = relleno;
        if (base + 64 <= leidos) {
            bloque = linea.data() + base;
        } else {
            std::memset(relleno, '0', sizeof relleno);
            if (leidos > base) std::memcpy(relleno, linea.data() + base, leidos - base);
        }
        const PalabrasCodigos p = CodificarBloque(bloque);
        const std::size_t enPalabra = std::min<std::size_t>(individuos - base, 64);
        // Shifting a 64-bit value by 64 is undefined, so a full word has its own case. With 100
        // individuals, word 1 keeps its low 36 bits.
        const std::uint64_t mascara = enPalabra == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << enPalabra) - 1;
        // Assigned, not merged, so filling a variable again replaces its old codes.
        for (int c = 0; c < 4; ++c) planos[c][w] = p.plano[c] & mascara;
        // Needs no mask: positions past the individuals were padded with '0' and mark nothing.
        otros |= p.otros;
    }
    if (otros != 0) otrosCodigos_ = true;
}

}  // namespace trvx
