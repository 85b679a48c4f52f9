/*
 * Builds an SVG document as text: the shape methods append one element after another to a shared
 * body, and Documento wraps that body in the header with the size. Later elements therefore cover
 * earlier ones, and the size can still change until Documento is called. Texts pass through
 * EscaparXML, while colours, anchors and dash patterns are written into attributes as given and
 * must hold no quotes or markup. MarcasEje, TextoMarca and ColorEscala are independent helpers for
 * axes and colours.
 */
#include "informe/escritura/GraficoSVG.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trvx {

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

namespace {

// Length of the well-formed UTF-8 sequence at the start of `t`, 0 when the
// bytes there are not one.
std::size_t LargoUTF8(std::string_view t) {
    // Needs a non-empty `t`, since the first byte is read at once.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const unsigned char c = b(0);
    // The high bits of the first byte give the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3 and
    // 11110xxx 4. A continuation byte in first place matches none and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length is checked against the text before later bytes are read. First bytes C0 and C1
    // could only start overlong forms, and those above F4 lie past the last code point.
    if (n == 0 || n > t.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) >> 6) != 0x2) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
    // For example F4 90 80 80 would be U+110000, one past the last code point.
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

}  // namespace

// Goes sequence by sequence, not byte by byte, so a character of several bytes is copied whole.
// After a bad byte it moves on by just one, so that the text behind it is kept: "a", E9, "b"
// becomes "a?b".
std::string EscaparXML(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char c = texto[i];
        const std::size_t n = LargoUTF8(texto.substr(i));
        if (n == 0) {  // not UTF-8 (an id written in another encoding): shown as "?"
            r += '?';
            ++i;
            continue;
        }
        switch (c) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            case '\'':
                r += "&apos;";
                break;
            default:
                // Control characters other than the tab are not XML.
                if (n > 1 || static_cast<unsigned char>(c) >= 0x20 || c == '\t') r.append(texto.substr(i, n));
        }
        i += n;
    }
    return r;
}

GraficoSVG::GraficoSVG(double ancho, double alto) : ancho_(ancho), alto_(alto) {}

// Negative sizes are drawn as 0, because SVG does not allow them; a border of "none" leaves out
// the stroke attributes.
void GraficoSVG::Rectangulo(double x, double y, double w, double h, std::string_view relleno, std::string_view borde,
                            double grosor) {
    cuerpo_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(std::max(w, 0.0)) + "\" height=\"" +
               Num(std::max(h, 0.0)) + "\" fill=\"" + std::string(relleno) + "\"";
    if (borde != "none") cuerpo_ += " stroke=\"" + std::string(borde) + "\" stroke-width=\"" + Num(grosor) + "\"";
    cuerpo_ += "/>\n";
}

void GraficoSVG::Linea(double x1, double y1, double x2, double y2, std::string_view color, double grosor,
                       std::string_view trazos) {
    cuerpo_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) +
               "\" stroke=\"" + std::string(color) + "\" stroke-width=\"" + Num(grosor) + "\"";
    if (!trazos.empty()) cuerpo_ += " stroke-dasharray=\"" + std::string(trazos) + "\"";
    cuerpo_ += "/>\n";
}

void GraficoSVG::Circulo(double x, double y, double r, std::string_view relleno, double opacidad,
                         std::string_view borde, double grosor) {
    cuerpo_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(r) + "\" fill=\"" +
               std::string(relleno) + "\"";
    // Full opacity is the SVG default, so the attribute is left out to keep pictures with many
    // dots short.
    if (opacidad < 1) cuerpo_ += " fill-opacity=\"" + Num(opacidad) + "\"";
    if (borde != "none") cuerpo_ += " stroke=\"" + std::string(borde) + "\" stroke-width=\"" + Num(grosor) + "\"";
    cuerpo_ += "/>\n";
}

void GraficoSVG::Texto(double x, double y, std::string_view texto, double tam, std::string_view ancla,
                       std::string_view color, bool negrita, double giro, bool halo) {
    cuerpo_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(tam) + "\" fill=\"" +
               std::string(color) + "\"";
    if (ancla != "start") cuerpo_ += " text-anchor=\"" + std::string(ancla) + "\"";
    if (negrita) cuerpo_ += " font-weight=\"bold\"";
    // With paint-order the outline is painted before the fill, so it surrounds the letters without
    // eating into them.
    if (halo) cuerpo_ += " stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    if (giro != 0) cuerpo_ += " transform=\"rotate(" + Num(giro) + " " + Num(x) + " " + Num(y) + ")\"";
    cuerpo_ += ">";
    cuerpo_ += EscaparXML(texto);
    cuerpo_ += "</text>\n";
}

std::string GraficoSVG::Documento() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           Num(ancho_) + "\" height=\"" + Num(alto_) + "\" viewBox=\"0 0 " + Num(ancho_) + " " + Num(alto_) +
           "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
           "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
           cuerpo_ + "</svg>\n";
}

// For 0 to 37 and n = 8 the raw step is 4.625, its power of ten 1, and the first round step not
// below it 5: marks at 0, 5, ... 35. An empty, reversed or non-finite range, or n below 1, gives
// no marks.
std::vector<double> MarcasEje(double lo, double hi, int n) {
    std::vector<double> r;
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || n < 1) return r;
    const double bruto = (hi - lo) / n;
    const double base = std::pow(10.0, std::floor(std::log10(bruto)));
    double paso = base;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * base >= bruto) {
            paso = m * base;
            break;
        }
    // Counted, not stepped: where the step is below the spacing of the
    // doubles near `lo`, adding it would not move at all. The step is at
    // least (hi - lo) / n, so n + 1 marks cover the range.
    const double inicio = std::ceil(lo / paso) * paso;
    for (int i = 0; i <= n + 1; ++i) {
        const double v = inicio + paso * i;
        // The small tolerance keeps a last mark that rounding has put just above `hi`.
        if (v > hi + paso * 1e-9) break;
        if (!r.empty() && v <= r.back()) continue;  // the same double as the mark before
        // A mark that rounding leaves next to zero becomes 0, so its label is not something like
        // 1e-17.
        r.push_back(std::fabs(v) < paso * 1e-9 ? 0.0 : v);
    }
    return r;
}

std::string TextoMarca(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string ColorEscala(double t) {
    // Five stops of a blue-green-yellow scale, linearly interpolated.
    static const double kParadas[5][3] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    // Written as a negation so that NaN, which fails each comparison, goes to the first stop too.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    const double x = t * 4;
    // Capped at 3 so that t = 1 takes the last pair of stops with f = 1 instead of reading past
    // the table. For t = 0.6, x is 2.4, the pair is 2 and 3 and f is 0.4, which gives 57, 167, 123
    // or "#39a77b".
    const int i = std::min(3, static_cast<int>(x));
    const double f = x - i;
    char buf[8];
    int c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<int>(std::lround(kParadas[i][k] + (kParadas[i + 1][k] - kParadas[i][k]) * f));
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
    return buf;
}

}  // namespace trvx
