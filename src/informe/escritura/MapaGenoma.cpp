/*
 * Lays the chromosomes end to end on one axis and places variables on it. The constructor first
 * finds the largest position per chromosome, then assigns the ranges in key order and notes each
 * variable's chromosome; Coordenada adds the position to the start of that range. The catalogue is
 * kept by reference and must outlive the map.
 */
#include "informe/escritura/MapaGenoma.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace trvx {

namespace {

// Sort key: numbered chromosomes by number, then the sex and mitochondrial
// ones, then the rest by name. A leading "chr" is not part of the name.
std::pair<int, std::string> Clave(const std::string& nombre) {
    std::string n = nombre;
    if (n.size() > 3 && (n.compare(0, 3, "chr") == 0 || n.compare(0, 3, "Chr") == 0)) n = n.substr(3);
    // At most three digits keeps std::stoi in range and the number below the 1000 where the
    // special names start. "chr02" and "2" both give 2.
    if (!n.empty() && n.size() <= 3 && std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {std::stoi(n), ""};
    static const char* const kEspeciales[] = {"X", "Y", "XY", "MT", "M"};
    for (int i = 0; i < 5; ++i)
        if (n == kEspeciales[i]) return {1000 + i, ""};
    return {2000, n};
}

}  // namespace

bool CromosomaAntes(const std::string& a, const std::string& b) { return Clave(a) < Clave(b); }

MapaGenoma::MapaGenoma(const CatalogoVariables& catalogo, std::int32_t numVariables) : catalogo_(catalogo) {
    const std::size_t V = static_cast<std::size_t>(std::max(numVariables, 0));
    // "chr2" and "2" name one chromosome: both maps compare by the sort key.
    using Orden = bool (*)(const std::string&, const std::string&);
    std::map<std::string, std::int64_t, Orden> maximo(CromosomaAntes);
    if (catalogo.ConNombres())
        for (std::int32_t v = 1; v <= numVariables; ++v) {
            if (catalogo.Posicion(v) < 0) continue;
            auto& m = maximo[catalogo.Cromosoma(v)];
            m = std::max(m, catalogo.Posicion(v));
        }
    indiceDeVariable_.assign(V, 0);
    if (maximo.empty()) {
        // A single unnamed stretch from 0.5 to V + 0.5 puts variable numbers 1 to V half a unit
        // inside its ends.
        cromosomas_.push_back({"", 0.5, static_cast<double>(V) + 0.5});
        longitud_ = static_cast<double>(V) + 1;
        return;
    }
    conPosiciones_ = true;
    std::map<std::string, int, Orden> indice(CromosomaAntes);
    double inicio = 0;
    for (const auto& [nombre, fin] : maximo) {
        indice[nombre] = static_cast<int>(cromosomas_.size());
        // At least 1, so that a chromosome whose largest position is 0 still has width.
        const double largo = std::max<double>(static_cast<double>(fin), 1);
        cromosomas_.push_back({nombre, inicio, inicio + largo});
        inicio += largo;
    }
    longitud_ = inicio;
    for (std::int32_t v = 1; v <= numVariables; ++v) {
        const auto it = indice.find(catalogo.Cromosoma(v));
        indiceDeVariable_[static_cast<std::size_t>(v - 1)] = it == indice.end() ? -1 : it->second;
    }
}

int MapaGenoma::IndiceCromosoma(std::int32_t v) const {
    if (v < 1 || static_cast<std::size_t>(v) > indiceDeVariable_.size()) return -1;
    return indiceDeVariable_[static_cast<std::size_t>(v - 1)];
}

// With chromosome 1 ending at 1000, position 50 on chromosome 2 gives 1050.
double MapaGenoma::Coordenada(std::int32_t v) const {
    if (!conPosiciones_) return v;
    const int i = IndiceCromosoma(v);
    // The index is checked first, so a number out of range does not reach the catalogue.
    if (i < 0 || catalogo_.Posicion(v) < 0) return -1;  // not on the map
    return cromosomas_[static_cast<std::size_t>(i)].inicio + static_cast<double>(catalogo_.Posicion(v));
}

}  // namespace trvx
