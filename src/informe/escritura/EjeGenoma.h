#pragma once
// Labels of a genome axis in the report's pictures: position ticks within
// every chromosome wide enough for them, in the unit that suits the longest
// chromosome, chromosome names (or variable numbers without positions), and
// the axis title.
#include <functional>
#include <string>

#include "informe/escritura/GraficoSVG.h"
#include "informe/escritura/MapaGenoma.h"

namespace trvx {

struct UnidadPosicion {
    double factor;       // base pairs per unit
    const char* nombre;  // "Mb", "kb" or "bp"
};
UnidadPosicion UnidadDe(const MapaGenoma& mapa);

// "chromosome, position in kb" with position ticks, "chromosome and
// position" without, "variable number" for an axis of variable numbers.
std::string TituloGenoma(const MapaGenoma& mapa, bool conMarcas);

// Position ticks of every chromosome at least 150 pixels wide, about one per
// 80 pixels and none closer than 25 pixels to the chromosome's ends: `marca`
// gets the place on the axis and the label. `escala` is pixels per unit of
// the axis. True when any tick was made.
bool MarcasPosicion(const MapaGenoma& mapa, double escala,
                    const std::function<void(double, const std::string&)>& marca);

// A horizontal genome axis from x to x + ancho whose base line is at y:
// ticks, names and the title `prefijo` + TituloGenoma under it. X maps a
// place on the axis to its picture coordinate.
void EjeGenomaHorizontal(GraficoSVG& g, const MapaGenoma& mapa, double x, double ancho, double y,
                         const std::function<double(double)>& X, const std::string& prefijo);

}  // namespace trvx
