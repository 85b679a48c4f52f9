/*
 * Decides for each report row whether it stays, and counts the refused rows by reason. The
 * constructor copies the catalogue into two arrays indexed by variable number, and Cercanas reads
 * them for the pairs of variables that Admite goes through. Admite adds to the counters, so a row
 * passed twice would be counted twice.
 */
#include "informe/cifras/FiltrosInforme.h"

#include <map>

namespace trvx {

FiltrosInforme::FiltrosInforme(const CatalogoVariables& catalogo, std::int32_t numVariables, int K, double distanciaKb,
                               bool mismaDireccion)
    : K_(K), distancia_(distanciaKb * 1000.0), mismaDireccion_(mismaDireccion) {
    // Without a distance the arrays stay empty, which Cercanas takes as no pair being near.
    if (!(distancia_ > 0)) return;
    const std::size_t V = static_cast<std::size_t>(numVariables < 0 ? 0 : numVariables);
    cromosoma_.assign(V + 1, -1);
    posicion_.assign(V + 1, -1);
    std::map<std::string, std::int32_t> numeros;
    for (std::size_t v = 1; v <= V; ++v) {
        const std::string chr = catalogo.Cromosoma(static_cast<std::int32_t>(v));
        posicion_[v] = catalogo.Posicion(static_cast<std::int32_t>(v));
        if (chr.empty() || posicion_[v] < 0) continue;
        // A new chromosome name takes the next number from 0; a name already met keeps its own.
        cromosoma_[v] = numeros.try_emplace(chr, static_cast<std::int32_t>(numeros.size())).first->second;
    }
}

bool FiltrosInforme::Cercanas(std::int32_t v, std::int32_t w) const {
    if (cromosoma_.empty()) return false;
    const std::size_t a = static_cast<std::size_t>(v), b = static_cast<std::size_t>(w);
    if (cromosoma_[a] < 0 || cromosoma_[a] != cromosoma_[b]) return false;
    const std::int64_t d = posicion_[a] > posicion_[b] ? posicion_[a] - posicion_[b] : posicion_[b] - posicion_[a];
    // With 500 kb, positions 499,999 apart are near and positions 500,000 apart are not.
    return static_cast<double>(d) < distancia_;
}

bool FiltrosInforme::Admite(const FilaInforme& f) {
    for (int i = 0; i < K_; ++i)
        for (int j = i + 1; j < K_; ++j)
            if (Cercanas(f.X[static_cast<std::size_t>(i)], f.X[static_cast<std::size_t>(j)])) {
                ++porDistancia_;
                return false;
            }
    if (mismaDireccion_ && f.opuesta) {
        ++porDireccion_;
        return false;
    }
    return true;
}

}  // namespace trvx
