/*
 * Labels a genome axis: UnidadDe picks one unit for the whole map, MarcasPosicion works out the
 * ticks and hands them to a callback, and EjeGenomaHorizontal draws them with the names and title.
 * A map without positions gets plain variable numbers instead.
 */
#include "informe/escritura/EjeGenoma.h"

#include <algorithm>

namespace trvx {

UnidadPosicion UnidadDe(const MapaGenoma& mapa) {
    double largo = 0;
    for (const auto& c : mapa.Cromosomas()) largo = std::max(largo, c.fin - c.inicio);
    // The limits are twice the unit, so the longest chromosome spans at least two: 1,500,000 bp is
    // shown as 1500 kb, not 1.5 Mb.
    if (largo >= 2e6) return {1e6, "Mb"};
    if (largo >= 2e3) return {1e3, "kb"};
    return {1, "bp"};
}

std::string TituloGenoma(const MapaGenoma& mapa, bool conMarcas) {
    if (!mapa.ConPosiciones()) return "variable number";
    return conMarcas ? std::string("chromosome, position in ") + UnidadDe(mapa).nombre : "chromosome and position";
}

bool MarcasPosicion(const MapaGenoma& mapa, double escala,
                    const std::function<void(double, const std::string&)>& marca) {
    if (!mapa.ConPosiciones()) return false;
    const UnidadPosicion u = UnidadDe(mapa);
    bool alguna = false;
    for (const auto& c : mapa.Cromosomas()) {
        const double ancho = (c.fin - c.inicio) * escala;
        if (ancho < 150) continue;
        // The ticks count from the chromosome's start, in units: a width of 400 pixels asks for 5.
        // Multiplying by u.factor gives base pairs again.
        for (double v : MarcasEje(0, (c.fin - c.inicio) / u.factor, static_cast<int>(ancho / 80))) {
            const double pixeles = v * u.factor * escala;
            if (pixeles < 25 || ancho - pixeles < 25) continue;
            marca(c.inicio + v * u.factor, TextoMarca(v));
            alguna = true;
        }
    }
    return alguna;
}

void EjeGenomaHorizontal(GraficoSVG& g, const MapaGenoma& mapa, double x, double ancho, double y,
                         const std::function<double(double)>& X, const std::string& prefijo) {
    // X must be linear with this same scale, or the spacing checked in pixels would not be the one
    // drawn. The ticks are drawn during the call, and its result moves the names down a line to
    // clear their labels.
    const bool marcas = MarcasPosicion(mapa, ancho / mapa.Longitud(), [&](double c, const std::string& t) {
        g.Linea(X(c), y, X(c), y + 4, "#333");
        g.Texto(X(c), y + 15, t, 10, "middle", "#555");
    });
    const double yNombre = marcas ? y + 31 : y + 18;
    if (mapa.ConPosiciones()) {
        for (const auto& c : mapa.Cromosomas())
            if (X(c.fin) - X(c.inicio) >= 14)
                g.Texto((X(c.inicio) + X(c.fin)) / 2, yNombre, c.nombre, 12, "middle", "#222", marcas);
    } else {
        for (double v : MarcasEje(1, mapa.Longitud() - 1, 8)) {
            g.Linea(X(v), y, X(v), y + 5, "#333");
            g.Texto(X(v), y + 18, TextoMarca(v), 12, "middle", "#333");
        }
    }
    g.Texto(x + ancho / 2, yNombre + 24, prefijo + TituloGenoma(mapa, marcas), 14, "middle");
}

}  // namespace trvx
