/*
 * Draws the fit of the permutation maxima as one SVG picture and returns its text. DibujarCola
 * first has Escalar fix the axis ranges from the maxima and the rows to mark, then passes that one
 * Escala to the functions that draw, so dots, curve, levels and rows share the same mapping. SVG
 * paints in document order, so the order of the calls is the stacking: axes and grid at the
 * bottom, then levels, maxima and curve, with the rows on top. The code takes the maxima as sorted
 * ascending and not empty.
 */
#include "informe/escritura/GraficoCola.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "informe/cifras/AjusteCola.h"
#include "informe/escritura/GraficoSVG.h"

namespace trvx {

namespace {

constexpr double kAncho = 860, kAlto = 540;
constexpr double kIzq = 78, kDer = 170, kArriba = 70, kAbajo = 118;  // margins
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
    // lg0 is the top of the picture and lg1 the bottom, with lg1 below lg0: Y clamps between them,
    // so a share of 0, whose logarithm is minus infinity, lands on the bottom edge instead of off
    // the picture.
    double x0, x1, lg0, lg1;  // x range; log10 of the shares, top and bottom
    double X(double x) const { return kIzq + (x - x0) / (x1 - x0) * (kAncho - kIzq - kDer); }
    double Y(double p) const {
        const double l = std::clamp(std::log10(p), lg1, lg0);
        return kArriba + (lg0 - l) / (lg0 - lg1) * (kAlto - kArriba - kAbajo);
    }
};

Escala Escalar(const AjusteCola& a, const std::vector<FilaCola>& filas) {
    const std::vector<double>& t = a.Ordenados();
    double x1 = t.back();
    // n is the number of maxima kept and N the number of permutations. The fitted share is (n / N)
    // (1 - F), so the lowest share drawn is reached where 1 - F equals kPisoDibujo * N / n; that
    // quantile bounds how far a row can stretch the x axis.
    const double n = static_cast<double>(t.size()), N = static_cast<double>(a.N());
    // As far right as the strongest row, but not past the lowest share drawn.
    const double tope = CuantilColaGumbel(std::min(0.5, kPisoDibujo * N / n), a.Ley());
    for (const FilaCola& f : filas)
        if (std::isfinite(f.minZ2)) x1 = std::max(x1, std::min(f.minZ2, tope));
    // The axis reaches at least half of one permutation's share, and at least 5e-4. With N = 10000
    // and no rows, 0.5 / N is 5e-5, its logarithm about -4.3, and the floor puts the bottom at
    // 1e-5. Rows with a smaller fitted share push it lower, down to kPisoDibujo.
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
    g.Texto((kIzq + derecha) / 2, abajo + 38, "weakest-study Z\xC2\xB2 (max_min_Z2 of a permutation, min_Z2 of a row)",
            12, "middle");
    // Beyond eight decades a label goes on every second one, so that they don't crowd: down to
    // 1e-4 the step is 1, down to 1e-10 it is 2.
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
        // In ascending order the first of a run of equal maxima has the full count at or above it.
        // For 3, 5, 5, 9 and N = 4 the first 5 gives (4 - 1) / 4 = 0.75; the second would give
        // 0.5, too low.
        if (i > 0 && t[i] == t[i - 1]) continue;
        const double x = e.X(t[i]), y = e.Y(static_cast<double>(t.size() - i) / N);
        // Compared with the last dot drawn, not the last one seen, so a long run of close maxima
        // still leaves a dot about every 1.5 units.
        if (std::fabs(x - ultX) < 1.5 && std::fabs(y - ultY) < 1.5) continue;
        g.Circulo(x, y, 2.6, kPuntos, 0.8);
        ultX = x;
        ultY = y;
    }
}

void Curva(GraficoSVG& g, const AjusteCola& a, const Escala& e) {
    constexpr int kTramos = 160;
    double px = 0, py = 0;
    for (int i = 0; i <= kTramos; ++i) {
        // The curve is 160 straight pieces over the whole x range; the first point has no piece
        // before it and just sets px and py.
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
        // Where the fit gives no figure for a level, the line still stands at its share and the
        // label is the name alone.
        const std::optional<double> x = a.Nivel(l.alfa);
        g.Texto(kAncho - kDer + 6, y + 4, std::string(l.nombre) + (x ? ": min_Z2 \xE2\x89\xA5 " + Breve(*x) : ""), 11);
    }
}

// The rows on the fitted tail, numbered, with their names listed under the
// picture; hollow and dashed where they lie above every permutation.
void Filas(GraficoSVG& g, const AjusteCola& a, const Escala& e, const std::vector<FilaCola>& filas) {
    const double abajo = kAlto - kAbajo, mayor = a.Ordenados().back();
    std::string lista[2];
    int i = 0;
    for (const FilaCola& f : filas) {
        // Rows without a finite figure are skipped before the counter moves, so the numbers on the
        // dots and in the list stay consecutive.
        if (!std::isfinite(f.minZ2)) continue;
        // A row beyond the x range is held at the right edge and listed as off the scale, while
        // its height still comes from its own figure.
        const double x = e.X(std::min(f.minZ2, e.x1)), y = e.Y(std::max(a.PorAjuste(f.minZ2), kPisoDibujo));
        const bool porAjuste = f.minZ2 > mayor;
        g.Linea(x, abajo, x, y, kFilas, 1.4, porAjuste ? "4,3" : "");
        g.Circulo(x, y, 4.5, porAjuste ? "#ffffff" : kFilas, 1, kFilas, 1.6);
        const std::string numero = std::to_string(++i);
        // Numbers of neighbouring rows step down by 12 in a cycle of three, to keep close ones
        // readable: offsets 14, 26, 38, then 14 again.
        g.Texto(x + 6, y + 14 + 12.0 * ((i - 1) % 3), numero, 11, "start", kFilas, true, 0, true);
        // The first three rows go on the first line under the picture and the rest on the second.
        std::string& l = lista[i <= 3 ? 0 : 1];
        l += (l.empty() ? "" : "  \xC2\xB7  ") + numero + " " + f.etiqueta + " (" + Breve(f.minZ2) +
             (f.minZ2 > e.x1 ? ", off the scale" : "") + ")";
    }
    for (int k = 0; k < 2; ++k)
        if (!lista[k].empty())
            g.Texto(kIzq, kAlto - 34 + 16.0 * k, (k == 0 ? "strongest rows: " : "") + lista[k], 11, "start", kFilas);
}

void Leyenda(GraficoSVG& g, const AjusteCola& a) {
    // Entries are spaced by fixed widths, since nothing here measures text: a longer label needs a
    // larger step after it.
    double x = kIzq, y = kAlto - kAbajo + 62;
    g.Circulo(x + 4, y - 4, 3, kPuntos);
    g.Texto(x + 12, y, "permutation maxima", 11);
    x += 140;
    g.Linea(x, y - 4, x + 14, y - 4, kCurva, 2);
    g.Texto(x + 20, y, "fitted Gumbel, (n / N) (1 - F)", 11);
    x += 200;
    g.Circulo(x + 4, y - 4, 4, kFilas, 1, kFilas, 1.4);
    g.Texto(x + 12, y, "a row", 11);
    x += 60;
    g.Circulo(x + 4, y - 4, 4, "#ffffff", 1, kFilas, 1.4);
    g.Texto(x + 12, y, "above every permutation: by the fit", 11);
    if (a.Rechazado()) g.Texto(kAncho - kDer + 6, kArriba + 12, "the fit is rejected", 11, "start", kCurva, true);
}

}  // namespace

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
