#pragma once
// The report's picture, by the shape of the results: single variables as a
// Manhattan plot of the weakest-study figure along the genome; pairs as a
// position-by-position map, one dot per pair coloured by that figure; three
// or more variables as ranked bars of the strongest results, labelled with
// their ids. Each has a title with the run's settings, labelled axes and a
// legend; without results the same frame says so.
//
// Dots that would fall on the same spot of the picture are drawn once, the
// strongest on top, so the picture stays small whatever the number of rows.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "informe/cifras/Clasificacion.h"
#include "informe/escritura/MapaGenoma.h"

namespace trvx {

struct MarcoFigura {
    std::string titulo;
    std::vector<std::string> subtitulos;  // one line each, under the title
    std::string nombreEstadistico;        // e.g. "weakest-study Z²"
    std::string textoUmbral;              // e.g. "threshold Z² ≥ 10 (p = 0.0016)"
    double umbral = 0;
    bool conFiltro = false;     // rows carry the noise filter's verdict
    bool conDireccion = false;  // rows carry a direction: those of opposite ones are drawn hollow
    // The family-wise 5% level from the run's permutations, drawn with its
    // text; the rows that reach it stand out (a dark ring, or a bar of their
    // own colour).
    std::optional<double> nivelFamilia;
    std::string textoFamilia;
    std::function<bool(const FilaInforme&)> destacada;
    // Without rows: why, when it is not that no test reached the threshold.
    std::string sinFilas;
};

// `filas` ranked, strongest first. `K` the variables per row.
std::string DibujarInforme(const MarcoFigura& marco, const std::vector<FilaInforme>& filas, int K,
                           const MapaGenoma& mapa, const std::function<std::string(const FilaInforme&)>& etiqueta);

}  // namespace trvx
