#pragma once
// The genome as one axis: chromosomes in their natural order (1, 2, ... 22,
// then X, Y, XY, MT, then any other name), each as long as the largest
// position of a variable on it, laid end to end. Without chromosomes and
// positions the variable numbers 1..V are the axis.
#include <cstdint>
#include <string>
#include <vector>

#include "informe/corrida/CatalogoVariables.h"

namespace trvx {

class MapaGenoma {
public:
    MapaGenoma(const CatalogoVariables& catalogo, std::int32_t numVariables);

    struct Cromosoma {
        std::string nombre;
        double inicio = 0, fin = 0;  // on the axis
    };
    const std::vector<Cromosoma>& Cromosomas() const { return cromosomas_; }
    // False when the axis is the variable numbers.
    bool ConPosiciones() const { return conPosiciones_; }
    double Longitud() const { return longitud_; }
    // Place of variable v on the axis, and the index of its chromosome.
    double Coordenada(std::int32_t v) const;
    int IndiceCromosoma(std::int32_t v) const;

private:
    const CatalogoVariables& catalogo_;
    std::vector<Cromosoma> cromosomas_;
    std::vector<int> indiceDeVariable_;  // chromosome of variable v at element v - 1
    bool conPosiciones_ = false;
    double longitud_ = 1;
};

// Natural order of chromosome names.
bool CromosomaAntes(const std::string& a, const std::string& b);

}  // namespace trvx
