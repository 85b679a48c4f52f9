/*
 * Draws the report's picture as one SVG document, its kind chosen by the number of variables in a
 * row: a plot along the genome for one, a square map for two, bars for more, and a notice when
 * there are no rows. Each drawing starts with Encabezado, which returns the height where the plot
 * may begin; an Area then fixes the plot's rectangle and small functions turn figures into pixels
 * inside it. SVG paints in the order of the calls, so grids and shading come before the marks, and
 * names and legends after them. The rows must arrive strongest first, as the thinning of dots, the
 * names and the choice of bars rest on that order.
 */
#include "informe/escritura/FigurasInforme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "informe/escritura/EjeGenoma.h"
#include "informe/escritura/GraficoSVG.h"

namespace trvx {

namespace {

// A rectangle in pixels: its top left corner and its size. SVG's y grows downwards, so y + h is
// the foot of the plot.
struct Area {
    double x, y, w, h;
};

constexpr const char* kOscuro = "#1f4e79";
constexpr const char* kClaro = "#5b9bd5";
constexpr const char* kRechazado = "#a6a6a6";
constexpr const char* kUmbral = "#c0392b";
constexpr const char* kFamilia = "#6a1b9a";  // the family-wise level and the rows reaching it

// A row's dot: filled, or hollow (a ring of its colour) when its studies'
// effects do not point one way; a row reaching the family-wise level gets a
// ring of that level's colour around it.
void Punto(GraficoSVG& g, const MarcoFigura& m, const FilaInforme& f, double x, double y, double r,
           const std::string& color, double opacidad, const char* contorno) {
    // A hollow dot takes the row's colour as its outline, so `opacidad` and `contorno` have no
    // effect on it.
    if (m.conDireccion && f.opuesta)
        g.Circulo(x, y, r, "none", 1, color, 1.8);
    else
        g.Circulo(x, y, r, color, opacidad, contorno);
    // destacada is unset when there is no family-wise level, hence the test before the call. The
    // ring stands 2.5 pixels outside the dot, so a dot of radius 5.5 gets one of radius 8.
    if (m.destacada && m.destacada(f)) g.Circulo(x, y, r + 2.5, "none", 1, kFamilia, 1.6);
}

bool HayOpuestas(const MarcoFigura& m, const std::vector<FilaInforme>& filas) {
    return m.conDireccion && std::any_of(filas.begin(), filas.end(), [](const FilaInforme& f) { return f.opuesta; });
}

// Legend lines of the hollow marks and of the family-wise level, from
// (x, y) down; returns the y after them.
double LeyendaSignificacion(GraficoSVG& g, double x, double y, const MarcoFigura& m, bool opuestas) {
    // Each entry takes 20 pixels. Leyenda and Barras add the same 20 per entry when they size
    // their box or picture, so a change here must be made there too.
    if (opuestas) {
        g.Circulo(x + 10, y - 4, 5, "none", 1, "#333333", 1.8);
        g.Texto(x + 28, y, "opposite directions in the studies (hollow)", 11);
        y += 20;
    }
    if (m.nivelFamilia) {
        g.Linea(x, y - 4, x + 20, y - 4, kFamilia, 2);
        g.Texto(x + 28, y, m.textoFamilia, 11);
        y += 20;
    }
    return y;
}

// Title and settings; returns where the picture may begin.
double Encabezado(GraficoSVG& g, const MarcoFigura& m, double ancho) {
    g.Texto(ancho / 2, 32, m.titulo, 20, "middle", "#111", true);
    // Each subtitle moves the plot down by 18 pixels: three of them give 54 + 3 * 18 + 8 = 116.
    double y = 54;
    for (const std::string& s : m.subtitulos) {
        g.Texto(ancho / 2, y, s, 13, "middle", "#555");
        y += 18;
    }
    return y + 8;
}

// Dot size for the number of rows: large while few, small when many.
double Radio(std::size_t filas) { return filas <= 200 ? 5.5 : filas <= 5000 ? 4 : filas <= 50000 ? 2.4 : 1.6; }
// Dark outlines help few dots stand apart and would darken a crowd.
const char* Contorno(std::size_t filas) { return filas <= 5000 ? "#333333" : "none"; }

// Largest finite figure of the rows, and at least the threshold.
double Maximo(const std::vector<FilaInforme>& filas, double umbral) {
    // Infinite figures are passed over, as an infinite scale would flatten the other marks to
    // zero. The final 1 keeps callers from dividing by zero when nothing is above it.
    double m = std::isfinite(umbral) ? std::max(umbral, 0.0) : 0.0;
    for (const FilaInforme& f : filas)
        if (std::isfinite(f.clave)) m = std::max(m, f.clave);
    return m > 0 ? m : 1;
}

// Vertical value axis from 0 to `alto`, with grid lines.
double YDe(const Area& a, double v, double tope) {
    // An infinite figure sits at the top edge and others are held within the plot. With a.y = 116,
    // a.h = 460 and v at half of `tope`, the result is 116 + 460 - 230 = 346. A nan must be sorted
    // out before the call, as Puntos does.
    const double t = std::isinf(v) ? 1 : std::clamp(v / tope, 0.0, 1.0);
    return a.y + a.h - t * a.h;
}

void EjeValores(GraficoSVG& g, const Area& a, double tope, const std::string& nombre) {
    for (double v : MarcasEje(0, tope, 6)) {
        const double y = YDe(a, v, tope);
        g.Linea(a.x, y, a.x + a.w, y, "#e3e3e3");
        g.Linea(a.x - 5, y, a.x, y, "#333");
        g.Texto(a.x - 8, y + 4, TextoMarca(v), 12, "end", "#333");
    }
    g.Linea(a.x, a.y, a.x, a.y + a.h, "#333");
    g.Texto(a.x - 52, a.y + a.h / 2, nombre, 14, "middle", "#222", false, -90);
}

void LineaUmbralHorizontal(GraficoSVG& g, const Area& a, const MarcoFigura& m, double tope) {
    // A threshold that is not finite, or is negative, has no place on an axis that starts at 0, so
    // no line is drawn.
    if (!std::isfinite(m.umbral) || m.umbral < 0) return;
    const double y = YDe(a, m.umbral, tope);
    g.Linea(a.x, y, a.x + a.w, y, kUmbral, 1.5, "6 4");
}

// Keeps the strongest row of each cell of `celda` pixels; returns the rows
// to draw, weakest first so that the strongest lie on top.
template <class Lugar>
std::vector<std::pair<const FilaInforme*, std::pair<double, double>>> Puntos(const std::vector<FilaInforme>& filas,
                                                                             double celda, Lugar lugar) {
    // The first row to claim a cell keeps it, which is the strongest only because `filas` is
    // sorted that way.
    std::unordered_set<std::uint64_t> ocupadas;
    std::vector<std::pair<const FilaInforme*, std::pair<double, double>>> r;
    for (const FilaInforme& f : filas) {
        if (std::isnan(f.clave)) continue;
        const auto p = lugar(f);
        // `lugar` reports a row without a place by a negative coordinate. It has to be dropped
        // before the casts below, since converting a negative double to an unsigned integer is
        // undefined.
        if (p.first < 0 || p.second < 0) continue;  // not on the map
        // With cells of 2 pixels, dots at (101.5, 240.9) and (100.2, 241.3) both fall in cell (50,
        // 120), and the second is dropped. Cell numbers stay far below 2^32 at these picture
        // sizes, so the two halves of the key do not mix.
        const auto cx = static_cast<std::uint64_t>(p.first / celda), cy = static_cast<std::uint64_t>(p.second / celda);
        if (!ocupadas.insert((cx << 32) | cy).second) continue;
        // Keeps a pointer into `filas`, so that vector must neither change nor go away while the
        // result is in use.
        r.push_back({&f, p});
    }
    std::reverse(r.begin(), r.end());
    return r;
}

// Legend of the Manhattan plot: the two tones of the chromosomes, the
// rejected results when the filter ran, and the threshold.
std::size_t Caracteres(const std::string& s) {
    // Counts characters rather than bytes of UTF-8 text by skipping continuation bytes, those of
    // the form 10xxxxxx. A squared Z written with its sign is 3 bytes but counts as 2, which keeps
    // the width estimates right.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

using Puntos_t = std::vector<std::pair<const FilaInforme*, std::pair<double, double>>>;

// Names the five strongest dots beside them, where the name overlaps no
// name already placed and stays inside the plot (right of the dot, else
// left; above, else below).
void Etiquetar(GraficoSVG& g, const Puntos_t& puntos, double r, const Area& a,
               const std::function<std::string(const FilaInforme&)>& etiqueta) {
    // The space taken by a name already placed, in pixels, from its top left to its bottom right
    // corner.
    struct Caja {
        double x0, y0, x1, y1;
    };
    std::vector<Caja> puestas;
    // Walks from the end because Puntos puts the strongest last. `n` counts dots tried, not names
    // placed, so a dot whose name fits nowhere still uses up one of the five.
    for (std::size_t i = puntos.size(), n = 0; i-- > 0 && n < 5; ++n) {
        const auto& [f, p] = puntos[i];
        const std::string texto = etiqueta(*f);
        // The width is an estimate of 6.4 pixels per character at this font size: 10 characters
        // count as 64.
        const double w = 6.4 * static_cast<double>(Caracteres(texto)), h = 12;
        for (int intento = 0; intento < 4; ++intento) {
            const bool derecha = intento % 2 == 0, encima = intento < 2;
            const double x = derecha ? p.first + r + 3 : p.first - r - 3 - w;
            const double y = encima ? p.second - r - 2 : p.second + r + 2 + h;
            // y is the text's baseline, and the 2 pixels below it leave room for descenders. For a
            // dot at (200, 300) with r = 5.5 and a name 64 wide, the first attempt gives x from
            // 208.5 to 272.5 and y from 280.5 to 294.5.
            const Caja c{x, y - h, x + w, y + 2};
            if (c.x0 < a.x || c.x1 > a.x + a.w || c.y0 < a.y || c.y1 > a.y + a.h) continue;
            // Two boxes overlap when they do so on both axes; boxes that merely touch at an edge
            // do not count.
            const bool choca = std::any_of(puestas.begin(), puestas.end(), [&](const Caja& o) {
                return c.x0 < o.x1 && o.x0 < c.x1 && c.y0 < o.y1 && o.y0 < c.y1;
            });
            if (choca) continue;
            puestas.push_back(c);
            g.Texto(x, y, texto, 11, "start", "#111", false, 0, true);
            break;
        }
    }
}

void Leyenda(GraficoSVG& g, double x, double y, const MarcoFigura& m, bool opuestas) {
    // The height must match the lines drawn below: 50 pixels for the results and the threshold,
    // and 20 more for each of the filter, the hollow marks and the family-wise level. With filter
    // and level it is 90.
    const double alto = (m.conFiltro ? 70 : 50) + (opuestas ? 20 : 0) + (m.nivelFamilia ? 20 : 0);
    g.Rectangulo(x, y, opuestas || m.nivelFamilia ? 330 : 270, alto, "#ffffff", "#bbbbbb");
    double yy = y + 18;
    g.Circulo(x + 12, yy - 4, 5, kOscuro);
    g.Circulo(x + 24, yy - 4, 5, kClaro);
    g.Texto(x + 36, yy, "results (chromosomes alternate)", 12);
    yy += 20;
    if (m.conFiltro) {
        g.Circulo(x + 18, yy - 4, 5, kRechazado);
        g.Texto(x + 36, yy, "rejected by the noise filter", 12);
        yy += 20;
    }
    g.Linea(x + 8, yy - 4, x + 28, yy - 4, kUmbral, 1.5, "6 4");
    g.Texto(x + 36, yy, m.textoUmbral, 12);
    LeyendaSignificacion(g, x + 8, yy + 20, m, opuestas);
}

std::string Manhattan(const MarcoFigura& m, const std::vector<FilaInforme>& filas, const MapaGenoma& mapa,
                      const std::function<std::string(const FilaInforme&)>& etiqueta) {
    const double ancho = 1200, alto = 660;
    GraficoSVG g(ancho, alto);
    const double arriba = Encabezado(g, m, ancho);
    // The picture's height is fixed, so more subtitles make the plot lower; the 84 pixels under it
    // hold the axis labels.
    const Area a{90, arriba, 1070, alto - arriba - 84};
    // Room above the strongest row, and the family-wise level, for the legend.
    const double tope = Maximo(filas, std::max(m.umbral, m.nivelFamilia.value_or(m.umbral))) * 1.22;
    auto X = [&](double c) { return a.x + a.w * (c / mapa.Longitud()); };
    const auto& cromosomas = mapa.Cromosomas();
    for (std::size_t i = 1; i < cromosomas.size(); i += 2)
        g.Rectangulo(X(cromosomas[i].inicio), a.y, X(cromosomas[i].fin) - X(cromosomas[i].inicio), a.h, "#f3f5f9");
    EjeValores(g, a, tope, m.nombreEstadistico);
    g.Linea(a.x, a.y + a.h, a.x + a.w, a.y + a.h, "#333");
    EjeGenomaHorizontal(g, mapa, a.x, a.w, a.y + a.h, X, "");
    LineaUmbralHorizontal(g, a, m, tope);
    if (m.nivelFamilia) {
        const double y = YDe(a, *m.nivelFamilia, tope);
        g.Linea(a.x, y, a.x + a.w, y, kFamilia, 2);
    }
    const auto puntos = Puntos(filas, 2, [&](const FilaInforme& f) {
        const double c = mapa.Coordenada(f.X[0]);
        return std::make_pair(c < 0 ? -1.0 : X(c), YDe(a, f.clave, tope));
    });
    const double r = Radio(filas.size());
    for (const auto& [f, p] : puntos) {
        const char* color = mapa.IndiceCromosoma(f->X[0]) % 2 == 0 ? kOscuro : kClaro;
        // Rejection replaces the chromosome's tone, so this line must come after the choice by
        // parity.
        if (f->veredicto == Veredicto::kRechazado) color = kRechazado;
        Punto(g, m, *f, p.first, p.second, r, color, 0.9, "none");
    }
    // The names follow the loop over the dots, so no later dot is painted over them.
    Etiquetar(g, puntos, r, a, etiqueta);
    const bool opuestas = HayOpuestas(m, filas);
    // The offset is the legend's width, 330 or 270, plus a margin of 8. The condition must stay
    // the same as in Leyenda, or the box would leave the plot's right edge.
    Leyenda(g, a.x + a.w - (opuestas || m.nivelFamilia ? 338 : 278), a.y + 8, m, opuestas);
    return g.Documento();
}

std::string MapaParejas(const MarcoFigura& m, const std::vector<FilaInforme>& filas, const MapaGenoma& mapa,
                        const std::function<std::string(const FilaInforme&)>& etiqueta) {
    const double ancho = 1100;
    // The height is not known until the header has been laid out, so it starts at 0 and Tamano
    // sets it below.
    GraficoSVG g(ancho, 0);
    const double arriba = Encabezado(g, m, ancho);
    // Both axes show the same genome, so the plot is square. The 300 pixels to its right take the
    // colour bar and the legend.
    const Area a{120, arriba + 10, 680, 680};
    g.Tamano(ancho, a.y + a.h + 84);
    auto X = [&](double c) { return a.x + a.w * (c / mapa.Longitud()); };
    auto Y = [&](double c) { return a.y + a.h - a.h * (c / mapa.Longitud()); };
    g.Rectangulo(a.x, a.y, a.w, a.h, "#fafafa", "#333");
    // Every other chromosome of the first variable shaded, and the boundaries
    // of both.
    const auto& cromosomas = mapa.Cromosomas();
    for (std::size_t i = 1; mapa.ConPosiciones() && i < cromosomas.size(); i += 2)
        g.Rectangulo(X(cromosomas[i].inicio), a.y, X(cromosomas[i].fin) - X(cromosomas[i].inicio), a.h, "#f0f2f6");
    for (const auto& c : cromosomas)
        if (mapa.ConPosiciones() && c.inicio > 0) {
            g.Linea(X(c.inicio), a.y, X(c.inicio), a.y + a.h, "#b8b8b8");
            g.Linea(a.x, Y(c.inicio), a.x + a.w, Y(c.inicio), "#b8b8b8");
        }
    // The shading and the boundary lines have painted over parts of the first frame, so it is
    // drawn again without a fill.
    g.Rectangulo(a.x, a.y, a.w, a.h, "none", "#333");
    // The diagonal marks where both variables have the same coordinate; pairs close to it lie near
    // each other.
    g.Linea(a.x, a.y + a.h, a.x + a.w, a.y, "#e0e0e0", 1, "3 3");
    EjeGenomaHorizontal(g, mapa, a.x, a.w, a.y + a.h, X, "first variable: ");
    // The vertical axis: the same labels turned.
    const bool conMarcas = MarcasPosicion(mapa, a.h / mapa.Longitud(), [&](double c, const std::string& t) {
        g.Linea(a.x - 4, Y(c), a.x, Y(c), "#333");
        g.Texto(a.x - 7, Y(c) + 3.5, t, 10, "end", "#555");
    });
    // Position labels take the space next to the axis, so with them the chromosome names move from
    // 8 to 42 pixels out and are turned on their side.
    const double xNombre = conMarcas ? a.x - 42 : a.x - 8;
    if (mapa.ConPosiciones()) {
        // A chromosome less than 14 pixels high gets no name, as names would run into each other:
        // 2% of the length is 13.6 of the 680 pixels and stays unnamed. The difference is positive
        // because Y falls as the coordinate grows.
        for (const auto& c : cromosomas)
            if (Y(c.inicio) - Y(c.fin) >= 14) {
                const double yc = (Y(c.inicio) + Y(c.fin)) / 2;
                if (conMarcas)
                    g.Texto(xNombre, yc, c.nombre, 12, "middle", "#222", true, -90);
                else
                    g.Texto(xNombre, yc + 4, c.nombre, 12, "end", "#222");
            }
    } else {
        for (double v : MarcasEje(1, mapa.Longitud() - 1, 8)) {
            g.Linea(a.x - 5, Y(v), a.x, Y(v), "#333");
            g.Texto(a.x - 8, Y(v) + 4, TextoMarca(v), 12, "end", "#333");
        }
    }
    g.Texto(a.x - 72, a.y + a.h / 2, "second variable: " + TituloGenoma(mapa, conMarcas), 14, "middle", "#222", false,
            -90);

    // The colour scale runs from the threshold, or the weakest finite row if that is lower, up to
    // the largest finite figure.
    double lo = std::isfinite(m.umbral) ? m.umbral : 0, hi = Maximo(filas, m.umbral);
    for (const FilaInforme& f : filas)
        if (std::isfinite(f.clave)) lo = std::min(lo, f.clave);
    // Maps a figure to 0..1 on the scale: with lo = 4 and hi = 14, a figure of 9 gives 0.5. An
    // infinite figure takes the top colour, and a scale without extent gives 1 instead of dividing
    // by zero.
    auto T = [&](double v) { return hi > lo ? (std::isinf(v) ? 1.0 : (v - lo) / (hi - lo)) : 1.0; };
    // Both variables need a place; if either has none, a negative coordinate makes Puntos drop the
    // pair.
    const auto puntos = Puntos(filas, 3, [&](const FilaInforme& f) {
        const double c1 = mapa.Coordenada(f.X[0]), c2 = mapa.Coordenada(f.X[1]);
        return std::make_pair(c1 < 0 || c2 < 0 ? -1.0 : X(c1), c2 < 0 ? -1.0 : Y(c2));
    });
    const double r = Radio(filas.size());
    for (const auto& [f, p] : puntos)
        // Stronger pairs are drawn larger as well, so that they stand out of a crowd.
        Punto(g, m, *f, p.first, p.second, r * (1 + 1.2 * T(f->clave)),
              f->veredicto == Veredicto::kRechazado ? kRechazado : ColorEscala(T(f->clave)), 1, Contorno(filas.size()));
    Etiquetar(g, puntos, r, a, etiqueta);

    // Colour bar.
    const Area b{a.x + a.w + 40, a.y, 22, 360};
    // Stacks 60 strips from the foot up. From the second on, each reaches 1.5 pixels down over the
    // one before, which closes the seams; the first does not, so that it ends at the bar's foot.
    for (int i = 0; i < 60; ++i)
        g.Rectangulo(b.x, b.y + b.h * (59 - i) / 60.0, b.w, b.h / 60.0 + (i > 0 ? 1.5 : 0), ColorEscala(i / 59.0));
    g.Rectangulo(b.x, b.y, b.w, b.h, "none", "#333");
    // The two ends, and the round ticks that do not crowd them.
    std::vector<double> marcas = {lo};
    if (hi > lo) marcas.push_back(hi);
    // Ticks within 8% of an end are dropped so that their texts do not collide: from 4 to 14,
    // those less than 0.8 from either end.
    for (double v : MarcasEje(lo, hi, 5))
        if (std::fabs(v - lo) >= (hi - lo) * 0.08 && std::fabs(hi - v) >= (hi - lo) * 0.08) marcas.push_back(v);
    for (double v : marcas) {
        const double y = b.y + b.h - b.h * T(v);
        g.Linea(b.x + b.w, y, b.x + b.w + 5, y, "#333");
        g.Texto(b.x + b.w + 8, y + 4, TextoMarca(std::round(v * 100) / 100), 12);
    }
    g.Texto(b.x - 10, b.y + b.h / 2, m.nombreEstadistico, 13, "middle", "#222", false, -90);
    // The threshold as a red mark on the scale: at its foot, unless fuzzy
    // records bring groups below it.
    const bool conUmbral = std::isfinite(m.umbral) && m.umbral >= lo && m.umbral <= hi;
    if (conUmbral) {
        const double yu = b.y + b.h - b.h * T(m.umbral);
        g.Linea(b.x - 4, yu, b.x + b.w + 4, yu, kUmbral, 2.5);
    }
    double y = b.y + b.h + 34;
    if (conUmbral) {
        g.Linea(b.x - 4, y - 4, b.x + 16, y - 4, kUmbral, 2.5);
        g.Texto(b.x + 24, y, m.textoUmbral, 11, "start", "#444");
        y += 26;
    }
    // The two samples show the ends of the scale. The factor 2.2 is the 1 + 1.2 that a dot gets at
    // T = 1, so the two must change together.
    g.Circulo(b.x + 2, y - 4, r, ColorEscala(0), 1, "#333333");
    g.Circulo(b.x + 14 + r, y - 4, r * 2.2, ColorEscala(1), 1, "#333333");
    g.Texto(b.x + 24 + r * 3.2, y, "one dot per pair; stronger", 11, "start", "#444");
    g.Texto(b.x + 24 + r * 3.2, y + 14, "pairs larger and brighter", 11, "start", "#444");
    if (m.conFiltro) {
        y += 40;
        g.Circulo(b.x + 6, y - 4, 5, kRechazado, 1, "#333333");
        g.Texto(b.x + 24, y, "rejected by the noise filter", 11);
    }
    // `hi` does not take in the family-wise level, so a level above the largest figure gets no
    // mark on the bar, though the legend below still names it.
    if (m.nivelFamilia && *m.nivelFamilia >= lo && *m.nivelFamilia <= hi) {
        const double yf = b.y + b.h - b.h * T(*m.nivelFamilia);
        g.Linea(b.x - 4, yf, b.x + b.w + 4, yf, kFamilia, 2.5);
    }
    LeyendaSignificacion(g, b.x - 4, y + 30, m, HayOpuestas(m, filas));
    return g.Documento();
}

std::string Barras(const MarcoFigura& m, const std::vector<FilaInforme>& filas,
                   const std::function<std::string(const FilaInforme&)>& etiqueta) {
    // Takes the first 50 rows at most, which are the strongest given the order of `filas`.
    const std::size_t n = std::min<std::size_t>(filas.size(), 50);
    std::vector<std::string> textos;
    std::size_t largo = 10;
    for (std::size_t i = 0; i < n; ++i) {
        std::string t = std::to_string(i + 1) + ". " + etiqueta(filas[i]);
        textos.push_back(t);
        // The labels are built before the layout because the longest one sets the left margin.
        largo = std::max(largo, Caracteres(t));
    }
    const double ancho = 1200;
    GraficoSVG g(ancho, 0);
    const double arriba = Encabezado(g, m, ancho);
    // A longest label of 40 characters gives 30 + 6.6 * 40 = 294 pixels; the cap of 620 leaves
    // room for the bars when names are very long.
    const double margen = std::min(620.0, 30 + 6.6 * static_cast<double>(largo));
    const Area a{margen, arriba, ancho - margen - 90, 20.0 * static_cast<double>(n) + 10};
    g.Tamano(ancho, a.y + a.h + 90);
    // The scale ends 8% beyond the largest figure, threshold or family-wise level, so each of them
    // falls inside the plot.
    const double tope = Maximo(filas, std::max(m.umbral, m.nivelFamilia.value_or(m.umbral))) * 1.08;
    auto X = [&](double v) { return a.x + a.w * (std::isinf(v) ? 1 : std::clamp(v / tope, 0.0, 1.0)); };
    for (double v : MarcasEje(0, tope, 6)) {
        g.Linea(X(v), a.y, X(v), a.y + a.h, "#e3e3e3");
        g.Texto(X(v), a.y + a.h + 18, TextoMarca(v), 12, "middle", "#333");
    }
    for (std::size_t i = 0; i < n; ++i) {
        const FilaInforme& f = filas[i];
        const double y = a.y + 8 + 20.0 * static_cast<double>(i);
        // A nan gets a bar of zero length, since the width must be a number; the text at its end
        // is still made from the figure itself.
        const double v = std::isnan(f.clave) ? 0 : f.clave;
        // Rejection by the filter goes before the family-wise colour, so a rejected row stays grey
        // even if it reaches that level.
        const char* color = f.veredicto == Veredicto::kRechazado ? kRechazado
                            : m.destacada && m.destacada(f)     ? kFamilia
                                                                : "#2e75b6";
        // The outline is 1.8 wide and drawn half inside, half outside the rectangle. Moving it in
        // by 0.9 and using a height of 12.2 makes the hollow bar 14 high overall, like the filled
        // ones.
        if (m.conDireccion && f.opuesta)
            g.Rectangulo(a.x, y + 0.9, X(v) - a.x, 12.2, "#ffffff", color, 1.8);
        else
            g.Rectangulo(a.x, y, X(v) - a.x, 14, color);
        g.Texto(a.x - 8, y + 11, textos[i], 12, "end", "#222");
        g.Texto(X(v) + 5, y + 11, TextoMarca(std::round(f.clave * 100) / 100), 11, "start", "#444");
    }
    g.Linea(a.x, a.y, a.x, a.y + a.h, "#333");
    g.Linea(a.x, a.y + a.h, a.x + a.w, a.y + a.h, "#333");
    if (std::isfinite(m.umbral) && m.umbral >= 0)
        g.Linea(X(m.umbral), a.y, X(m.umbral), a.y + a.h, kUmbral, 1.5, "6 4");
    g.Texto(a.x + a.w / 2, a.y + a.h + 42, m.nombreEstadistico + " (the " + std::to_string(n) + " strongest results)",
            14, "middle");
    const double yl = a.y + a.h + 58;
    g.Rectangulo(a.x, yl, 14, 12, "#2e75b6");
    g.Texto(a.x + 20, yl + 11, m.conFiltro ? "confirmed by the noise filter" : "result", 12);
    double x = a.x + 250;
    if (m.conFiltro) {
        g.Rectangulo(x, yl, 14, 12, kRechazado);
        g.Texto(x + 20, yl + 11, "rejected by the noise filter", 12);
        x += 250;
    }
    g.Linea(x, yl + 6, x + 16, yl + 6, kUmbral, 1.5, "6 4");
    g.Texto(x + 22, yl + 11, m.textoUmbral, 12);
    if (m.nivelFamilia) g.Linea(X(*m.nivelFamilia), a.y, X(*m.nivelFamilia), a.y + a.h, kFamilia, 2);
    // Looks at the rows drawn and not at all of `filas`, so the legend does not explain a hollow
    // mark that is not in the picture.
    const bool opuestas =
        HayOpuestas(m, std::vector<FilaInforme>(filas.begin(), filas.begin() + static_cast<std::ptrdiff_t>(n)));
    if (opuestas || m.nivelFamilia) {
        // Makes the picture taller by the 20 pixels that LeyendaSignificacion uses per entry; the
        // height set earlier would cut these lines off.
        g.Tamano(ancho, yl + 30 + (opuestas ? 20 : 0) + (m.nivelFamilia ? 20 : 0));
        LeyendaSignificacion(g, a.x, yl + 36, m, opuestas);
    }
    return g.Documento();
}

std::string SinResultados(const MarcoFigura& m) {
    const double ancho = 1200, alto = 660;
    GraficoSVG g(ancho, alto);
    const double arriba = Encabezado(g, m, ancho);
    const Area a{90, arriba, 1070, alto - arriba - 70};
    g.Rectangulo(a.x, a.y, a.w, a.h, "#fafafa", "#333");
    g.Texto(a.x + a.w / 2, a.y + a.h / 2, "no results", 32, "middle", "#888");
    // Tells apart a run where no test reached the threshold from one whose rows the options left
    // out.
    g.Texto(a.x + a.w / 2, a.y + a.h / 2 + 30,
            m.sinFilas.empty() ? "no test reached the " + m.textoUmbral + " in every study" : m.sinFilas, 14, "middle",
            "#888");
    g.Texto(a.x - 52, a.y + a.h / 2, m.nombreEstadistico, 14, "middle", "#222", false, -90);
    return g.Documento();
}

}  // namespace

// The empty case has to come first, as the other drawings assume at least one row. K must match
// the variables a row holds: the map for pairs reads both X[0] and X[1].
std::string DibujarInforme(const MarcoFigura& marco, const std::vector<FilaInforme>& filas, int K,
                           const MapaGenoma& mapa, const std::function<std::string(const FilaInforme&)>& etiqueta) {
    if (filas.empty()) return SinResultados(marco);
    if (K == 1) return Manhattan(marco, filas, mapa, etiqueta);
    if (K == 2) return MapaParejas(marco, filas, mapa, etiqueta);
    return Barras(marco, filas, etiqueta);
}

}  // namespace trvx
