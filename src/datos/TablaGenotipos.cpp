#include "datos/TablaGenotipos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace trvx {

void TablaGenotipos::Liberar::operator()(std::uint64_t* p) const { std::free(p); }

TablaGenotipos::TablaGenotipos(std::int32_t numVariables, std::int64_t numIndividuos)
    : numVariables_(numVariables),
      numIndividuos_(numIndividuos),
      palabras_(static_cast<std::size_t>((numIndividuos + 63) / 64)) {
    tam_ = static_cast<std::size_t>(numVariables) * 4 * palabras_;
    const std::size_t bytes = ((tam_ * sizeof(std::uint64_t) + 63) / 64) * 64;
    if (bytes > 0) {
        void* p = std::aligned_alloc(64, bytes);
        if (!p) throw std::bad_alloc();
        std::memset(p, 0, bytes);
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
