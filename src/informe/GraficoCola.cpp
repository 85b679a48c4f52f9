/*
 * Draws the tail of the permutation maxima as an SVG: the observed shares as dots, the fitted
 * Gumbel tail as a curve, the levels as dashed lines and the strongest rows as stems. One scale is
 * worked out first from the maxima and the rows, and the parts that plot figures share it, so a
 * dot, the curve and a row with the same figures meet. The vertical axis is logarithmic, and
 * shares beyond its ends are drawn at the edge.
 */
#include "informe/GraficoCola.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "informe/AjusteCola.h"
#include "informe/GraficoSVG.h"

namespace trvx {

namespace {

constexpr double kAncho = 860, kAlto = 470;
// The plot area is 860 - 78 - 200 = 582 wide and 470 - 78 - 56 = 336 high. The wide right margin
// holds the names of the levels and the legend.
constexpr double kIzq = 78, kDer = 200, kArriba = 78, kAbajo = 56;  // margins
constexpr double kPisoDibujo = 1e-15;                              // the lowest share drawn
constexpr const char* kPuntos = "#5b9bd5";
constexpr const char* kCurva = "#c0392b";
constexpr const char* kFilas = "#6a1b9a";

std::string Breve(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Maps figures and shares to the picture.
struct Escala {
    // X needs x0 < x1 and Y needs lg1 < lg0, as both divide by the range. With lg0 = 0 and lg1 =
    // -4, a share of 0.01 lands halfway down: 78 + 2 / 4 * 336 = 246. The clamp also takes a share
    // of 0, whose logarithm is minus infinity, to the bottom edge.
    double x0, x1, lg0, lg1;  // x range; log10 of the shares, top and bottom
    double X(double x) const { return kIzq + (x - x0) / (x1 - x0) * (kAncho - kIzq - kDer); }
    double Y(double p) const {
        const double l = std::clamp(std::log10(p), lg1, lg0);
        return kArriba + (lg0 - l) / (lg0 - lg1) * (kAlto - kArriba - kAbajo);
    }
};

// Relies on the maxima being sorted upwards and not empty: front() and back() are taken as their
// range. Rows without a finite figure have no say in the scale.
Escala Escalar(const AjusteCola& a, const std::vector<FilaCola>& filas) {
    const std::vector<double>& t = a.Ordenados();
    double x1 = t.back();
    // `n` is the number of maxima and `N` that of the permutations, which may be larger. The floor
    // is a share of N while the fitted law describes the n maxima, hence the factor N / n: with
    // 800 maxima of 1000 permutations, 1e-15 becomes 1.25e-15.
    const double n = static_cast<double>(t.size()), N = static_cast<double>(a.N());
    // As far right as the strongest row, but not past the lowest share drawn.
    const double tope = CuantilColaGumbel(std::min(0.5, kPisoDibujo * N / n), a.Ley());
    for (const FilaCola& f : filas)
        if (std::isfinite(f.minZ2)) x1 = std::max(x1, std::min(f.minZ2, tope));
    // Starts at half the smallest share that permutations can show, 1 / N, and at 5e-4 at most, so
    // the axis spans at least four decades. With N = 10000 it starts at 5e-5, and rounding its
    // logarithm down puts the bottom at 1e-5 unless a row lies lower.
    double menor = std::min(0.5 / N, 5e-4);
    for (const FilaCola& f : filas)
        if (std::isfinite(f.minZ2)) menor = std::min(menor, std::max(a.PorAjuste(f.minZ2), kPisoDibujo));
    const double x0 = t.front(), margen = (x1 - x0) * 0.04;
    return {x0 - margen, x1 + margen, 0.0, std::floor(std::log10(menor))};
}

void Ejes(GraficoSVG& g, const Escala& e) {
    const double abajo = kAlto - kAbajo, derecha = kAncho - kDer;
    g.Rectangulo(kIzq, kArriba, derecha - kIzq, abajo - kArriba, "none", "#999999");
    for (const double m : MarcasEje(e.x0, e.x1, 8)) {
        g.Linea(e.X(m), abajo, e.X(m), abajo + 5, "#555555");
        g.Texto(e.X(m), abajo + 19, TextoMarca(m), 11, "middle");
    }
    g.Texto((kIzq + derecha) / 2, kAlto - 12, "weakest-study Z\xC2\xB2 (max_min_Z2 of a permutation, min_Z2 of a row)",
            12, "middle");
    // Beyond eight decades just the even powers are marked, to keep the labels apart.
    const int paso = e.lg0 - e.lg1 > 8 ? 2 : 1;
    for (int l = 0; l >= static_cast<int>(e.lg1); l -= paso) {
        const double y = e.Y(std::pow(10.0, l));
        g.Linea(kIzq - 5, y, kIzq, y, "#555555");
        g.Linea(kIzq, y, derecha, y, "#eeeeee");
        g.Texto(kIzq - 8, y + 4, l == 0 ? "1" : "1e" + std::to_string(l), 11, "end");
    }
    g.Texto(22, (kArriba + abajo) / 2, "share of permutations at or above (family-wise p)", 12, "middle", "#222",
            false, -90);
}

// The maxima: the share of the N permutations at or above each, one dot
// per distinct spot.
void Maximos(GraficoSVG& g, const AjusteCola& a, const Escala& e) {
    const std::vector<double>& t = a.Ordenados();
    const double N = static_cast<double>(a.N());
    double ultX = -1e9, ultY = -1e9;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Of equal maxima the first is drawn, because its size - i counts all of them as at or
        // above. For 1, 2, 2, 5 out of N = 4, the dot at 2 stands at 3 / 4 and the one at 5 at 1 /
        // 4.
        if (i > 0 && t[i] == t[i - 1]) continue;
        const double x = e.X(t[i]), y = e.Y(static_cast<double>(t.size() - i) / N);
        // A dot less than 1.5 units from the last one drawn in both directions would hide behind
        // it, so it is left out and the picture stays small. The far starting values let the first
        // dot through.
        if (std::fabs(x - ultX) < 1.5 && std::fabs(y - ultY) < 1.5) continue;
        g.Circulo(x, y, 2.6, kPuntos, 0.8);
        ultX = x;
        ultY = y;
    }
}

// Joins 161 evenly spaced points by 160 straight pieces; the first point just sets the start.
void Curva(GraficoSVG& g, const AjusteCola& a, const Escala& e) {
    constexpr int kTramos = 160;
    double px = 0, py = 0;
    for (int i = 0; i <= kTramos; ++i) {
        const double x = e.x0 + (e.x1 - e.x0) * i / kTramos;
        const double p = a.PorAjuste(x);
        const double X = e.X(x), Y = e.Y(std::max(p, kPisoDibujo));
        if (i > 0) g.Linea(px, py, X, Y, kCurva, 2);
        px = X;
        py = Y;
    }
}

void Niveles(GraficoSVG& g, const AjusteCola& a, const Escala& e) {
    for (const NivelCola& l : kNivelesCola) {
        const double y = e.Y(l.alfa);
        g.Linea(kIzq, y, kAncho - kDer, y, "#777777", 1, "5,4");
        // A level without a figure still gets its line and name, but no threshold.
        const std::optional<double> x = a.Nivel(l.alfa);
        g.Texto(kAncho - kDer + 6, y + 4, std::string(l.nombre) + (x ? ": min_Z2 \xE2\x89\xA5 " + Breve(*x) : ""), 11);
    }
}

void Filas(GraficoSVG& g, const AjusteCola& a, const Escala& e, const std::vector<FilaCola>& filas) {
    const double abajo = kAlto - kAbajo, mayor = a.Ordenados().back();
    int i = 0;
    for (const FilaCola& f : filas) {
        if (!std::isfinite(f.minZ2)) continue;
        // A figure past the right edge is drawn at the edge, and its label says so. The height
        // comes from the fit for all rows, including those within the range of the permutations.
        const double x = e.X(std::min(f.minZ2, e.x1)), y = e.Y(std::max(a.PorAjuste(f.minZ2), kPisoDibujo));
        // Strictly above the largest maximum there is no permutation to count, so the mark is open
        // and its stem dashed; a tie with the largest stays solid.
        const bool porAjuste = f.minZ2 > mayor;
        g.Linea(x, abajo, x, y, kFilas, 1.4, porAjuste ? "4,3" : "");
        g.Circulo(x, y, 4.5, porAjuste ? "#ffffff" : kFilas, 1, kFilas, 1.6);
        const std::string texto = f.etiqueta + " (" + Breve(f.minZ2) + (f.minZ2 > e.x1 ? ", off the scale)" : ")");
        // Labels take three heights in turn, 13 units apart, so that neighbouring rows overlap
        // less. `i` counts the rows drawn, not those passed over.
        g.Texto(x - 6, y - 8 - 13.0 * (i % 3), texto, 10.5, "end", kFilas, false, 0, true);
        ++i;
    }
}

void Leyenda(GraficoSVG& g, const AjusteCola& a) {
    const double x = kAncho - kDer + 8;
    // A fixed place in the right margin, at 258; the last line, at 348, still ends above the
    // bottom of the plot at 414.
    double y = kArriba + 180;
    g.Circulo(x + 6, y - 4, 3, kPuntos);
    g.Texto(x + 16, y, "permutation maxima", 11);
    y += 18;
    g.Linea(x, y - 4, x + 12, y - 4, kCurva, 2);
    g.Texto(x + 16, y, "fitted Gumbel", 11);
    y += 18;
    g.Circulo(x + 6, y - 4, 4, kFilas, 1, kFilas, 1.4);
    g.Texto(x + 16, y, "strongest rows", 11);
    y += 18;
    g.Circulo(x + 6, y - 4, 4, "#ffffff", 1, kFilas, 1.4);
    g.Texto(x + 16, y, "above every permutation:", 11);
    g.Texto(x + 16, y + 14, "by the fit", 11);
    y += 36;
    if (a.Rechazado()) g.Texto(x, y, "the fit is rejected", 11, "start", kCurva, true);
}

}  // namespace

// Needs at least one maximum. The order of the calls is the stacking order, since later SVG shapes
// cover earlier ones: the rows go over the curve, and the curve over the dots and grid.
std::string DibujarCola(const AjusteCola& a, const std::vector<FilaCola>& filas) {
    GraficoSVG g(kAncho, kAlto);
    const Escala e = Escalar(a, filas);
    g.Texto(kAncho / 2, 28, "Permutation maxima and the fitted Gumbel tail", 17, "middle", "#111", true);
    const Gumbel& l = a.Ley();
    g.Texto(kAncho / 2, 50,
            std::to_string(a.Ordenados().size()) + " maxima of " + std::to_string(a.N()) +
                " permutations; Gumbel location " + Breve(l.mu) + ", scale " + Breve(l.beta) +
                "; goodness of fit p = " + Breve(a.Bondad().p),
            12, "middle", "#555");
    Ejes(g, e);
    Niveles(g, a, e);
    Maximos(g, a, e);
    Curva(g, a, e);
    Filas(g, a, e, filas);
    Leyenda(g, a);
    return g.Documento();
}

}  // namespace trvx
