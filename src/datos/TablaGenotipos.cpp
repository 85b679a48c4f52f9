#include "datos/TablaGenotipos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "control/Memoria.h"

namespace trvx {

void TablaGenotipos::Liberar::operator()(std::uint64_t* p) const { std::free(p); }

namespace {

std::uint64_t PalabrasPlano(std::int64_t numIndividuos) {
    return numIndividuos > 0 ? (static_cast<std::uint64_t>(numIndividuos) + 63) / 64 : 0;
}

}  // namespace

std::uint64_t TablaGenotipos::BytesNecesarios(std::int32_t numVariables, std::int64_t numIndividuos) {
    const std::uint64_t v = numVariables > 0 ? static_cast<std::uint64_t>(numVariables) : 0;
    const std::uint64_t palabras = MultiplicarSaturado(MultiplicarSaturado(v, 4), PalabrasPlano(numIndividuos));
    const std::uint64_t bytes = MultiplicarSaturado(palabras, sizeof(std::uint64_t));
    return bytes > kSinLimite - 63 ? kSinLimite : (bytes + 63) / 64 * 64;
}

TablaGenotipos::TablaGenotipos(std::int32_t numVariables, std::int64_t numIndividuos)
    : numVariables_(numVariables),
      numIndividuos_(numIndividuos),
      palabras_(static_cast<std::size_t>(PalabrasPlano(numIndividuos))) {
    const std::uint64_t bytes = BytesNecesarios(numVariables, numIndividuos);
    if (bytes == kSinLimite || bytes > SIZE_MAX) throw std::bad_alloc();
    tam_ = static_cast<std::size_t>(numVariables) * 4 * palabras_;
    if (bytes > 0) {
        void* p = std::aligned_alloc(64, static_cast<std::size_t>(bytes));
        if (!p) throw std::bad_alloc();
        std::memset(p, 0, static_cast<std::size_t>(bytes));
        datos_.reset(static_cast<std::uint64_t*>(p));
    }
}

int TablaGenotipos::Codigo(std::int32_t v, std::int64_t j) const {
    const std::size_t w = static_cast<std::size_t>(j - 1) / 64;
    const std::uint64_t bit = std::uint64_t{1} << ((j - 1) % 64);
    for (int c = 0; c < 4; ++c)
        if (Plano(v, c)[w] & bit) return c;
    return 4;
}

void TablaGenotipos::RellenarVariable(std::int32_t v, std::string_view linea) {
    std::uint64_t* planos[4] = {PlanoEscritura(v, 0), PlanoEscritura(v, 1), PlanoEscritura(v, 2),
                                PlanoEscritura(v, 3)};
    for (int c = 0; c < 4; ++c) std::memset(planos[c], 0, palabras_ * sizeof(std::uint64_t));
    const std::int64_t leidos = std::min<std::int64_t>(static_cast<std::int64_t>(linea.size()), numIndividuos_);
    for (std::int64_t i = 0; i < numIndividuos_; ++i) {
        int codigo = 0;
        if (i < leidos) {
            const unsigned char ch = static_cast<unsigned char>(linea[static_cast<std::size_t>(i)]);
            if (ch >= '0' && ch <= '9') codigo = ch - '0';
        }
        if (codigo <= 3)
            planos[codigo][i / 64] |= std::uint64_t{1} << (i % 64);
        else
            otrosCodigos_ = true;
    }
}

}  // namespace trvx
