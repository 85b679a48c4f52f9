/*
 * Turns the extreme-value fit of the report's rows into header lines for the table and into a
 * section of the page. InsertarLineasCola places what LineasCola builds, while PaginaCola works
 * directly from the same fit and rows. Both LineasCola and PaginaCola get a row's figures from
 * FiguraFila, so S and pruebas must be the same in both for the table and the page to agree.
 */
#include "informe/escritura/ColaInforme.h"

#include <algorithm>
#include <cmath>

#include "informe/cifras/Permutaciones.h"
#include "informe/escritura/GraficoCola.h"

namespace trvx {

namespace {

// The rows the picture marks.
constexpr std::size_t kFilasMarcadas = 5;

}  // namespace

std::vector<std::string> LineasCola(const AjusteCola& a, const std::vector<FilaInforme>& filas, std::int32_t S,
                                    double pruebas) {
    std::vector<std::string> r = a.Lineas();
    // p_fwer_ev falls as min_Z2 grows, and the rows are ranked by min_Z2,
    // strongest first: when any row is at the floor, the first one is.
    if (a.Ajustado() && !filas.empty() && FiguraFila(a, filas.front(), S, pruebas).piso)
        r.push_back(AjusteCola::LineaPiso());
    return r;
}

void InsertarLineasCola(std::vector<std::string>& significacion, const AjusteCola& a,
                        const std::vector<FilaInforme>& filas, std::int32_t S, double pruebas) {
    auto despues = std::find_if(significacion.begin(), significacion.end(),
                                [](const std::string& l) { return l.rfind("p_fwer = ", 0) == 0; });
    // Without a line that starts with "p_fwer = " the new lines go at the end; stepping past end()
    // would be undefined. A line on p_fwer_ev does not match, because the blank and the equals
    // sign are part of the prefix.
    if (despues != significacion.end()) ++despues;
    const std::vector<std::string> lineas = LineasCola(a, filas, S, pruebas);
    significacion.insert(despues, lineas.begin(), lineas.end());
}

AjustePagina PaginaCola(const AjusteCola& a, const std::vector<FilaInforme>& filas, std::int32_t S, double pruebas,
                        const std::function<std::string(const FilaInforme&)>& etiqueta) {
    AjustePagina p;
    for (const NivelCola& l : kNivelesCola) {
        const std::optional<double> x = a.Nivel(l.alfa);
        p.niveles.push_back(std::string(l.nombre) + ": " + (x ? "min_Z2 >= " + TextoFigura(*x) : std::string("out of reach")));
    }
    if (a.Rechazado())
        p.avisos.push_back("The fit is rejected: its goodness of fit (Anderson-Darling) p = " + TextoFigura(a.Bondad().p) +
                           " is below 0.01. Read p_fwer_ev and these levels with care; p_fwer stays exact.");
    if (!a.LeyGev())
        p.avisos.push_back("The GEV fit did not converge (its shape is printed as failed): the check that the "
                           "tail is exponential is missing.");
    std::vector<FilaCola> marcadas;
    // One note is pushed for each row shown, even an empty one, so that notas[i] belongs to
    // filas[i].
    for (std::size_t i = 0; i < filas.size() && i < kFilasPagina; ++i) {
        const FiguraCola c = FiguraFila(a, filas[i], S, pruebas);
        std::string nota = c.extrapolada ? "above every permutation: by the fit" : "";
        if (c.cota) nota += (nota.empty() ? "" : "; ") + std::string("p_bonferroni is the smaller");
        p.notas.push_back(nota);
        // A row whose clave is infinite or nan has no place in the picture and does not use up one
        // of the five marks: a later row of the page takes it.
        if (marcadas.size() < kFilasMarcadas && std::isfinite(filas[i].clave))
            marcadas.push_back({etiqueta(filas[i]), filas[i].clave});
    }
    p.svg = DibujarCola(a, marcadas);
    return p;
}

}  // namespace trvx
