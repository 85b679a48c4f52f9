#pragma once
// A small writer of SVG documents for the report's pictures: shapes and text
// with fixed, scriptless markup that any browser or renderer shows, texts
// escaped for XML, coordinates with one decimal.
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

class GraficoSVG {
public:
    GraficoSVG(double ancho, double alto);
    // Size of the picture, when it is known only once its parts are placed.
    void Tamano(double ancho, double alto) {
        ancho_ = ancho;
        alto_ = alto;
    }
    void Rectangulo(double x, double y, double w, double h, std::string_view relleno, std::string_view borde = "none",
                    double grosor = 1);
    void Linea(double x1, double y1, double x2, double y2, std::string_view color, double grosor = 1,
               std::string_view trazos = "");
    void Circulo(double x, double y, double r, std::string_view relleno, double opacidad = 1,
                 std::string_view borde = "none", double grosor = 0.6);
    // ancla: "start", "middle" or "end"; giro in degrees about (x, y); a
    // halo is a white outline under the letters, for text over dots.
    void Texto(double x, double y, std::string_view texto, double tam, std::string_view ancla = "start",
               std::string_view color = "#222", bool negrita = false, double giro = 0, bool halo = false);
    // The whole document.
    std::string Documento() const;

private:
    double ancho_, alto_;
    std::string cuerpo_;
};

// Text with &, <, >, " and ' replaced by their XML entities; control
// characters that XML forbids are dropped, and each byte that is not part of
// well-formed UTF-8 becomes "?", so that any id gives a valid document.
std::string EscaparXML(std::string_view texto);

// Round steps (1, 2 or 5 times a power of ten) between lo and hi, about `n`
// of them.
std::vector<double> MarcasEje(double lo, double hi, int n);
// A tick value as a short text ("0.5", "20", "1e+06").
std::string TextoMarca(double v);

// Colour of t in 0..1 on a perceptually even scale from dark blue through
// green to yellow, as "#rrggbb".
std::string ColorEscala(double t);

}  // namespace trvx
