#include "informe/escritura/PaginaInforme.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "control/ErrorFatal.h"

#include "informe/corrida/EstadoCorrida.h"
#include "informe/escritura/EstiloPagina.h"

namespace trvx {

namespace {

// A figure as the report prints it: a number, "inf", "-inf" or "nan".
bool EsNumero(std::string_view s) {
    if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return true;
    if (s.empty()) return false;
    double x = 0;
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    return ec == std::errc() && fin == s.data() + s.size();
}

class Pagina {
public:
    explicit Pagina(FicheroSalida& f) : f_(f) {}
    void Marca(std::string_view html) { f_.Texto(html); }
    void Texto(std::string_view texto) { f_.Texto(EscaparHTML(texto)); }
    // <tag>texto</tag>, the text escaped.
    void Elemento(std::string_view tag, std::string_view texto) {
        f_.Texto("<");
        f_.Texto(tag);
        f_.Texto(">");
        Texto(texto);
        f_.Texto("</");
        f_.Texto(tag.substr(0, tag.find(' ')));
        f_.Texto(">");
    }

private:
    FicheroSalida& f_;
};

// "1000", "1,000,000": counts as a reader takes them in.
std::string Miles(std::uint64_t n) {
    const std::string d = std::to_string(n);
    std::string s;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) s.push_back(',');
        s.push_back(d[i]);
    }
    return s;
}

void EscribirCabeza(Pagina& p, const std::string& titulo) {
    p.Marca("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n");
    p.Elemento("title", titulo);
    p.Marca("\n<style>");
    p.Marca(kEstiloPagina);
    p.Marca("</style>\n</head>\n<body>\n");
}

void EscribirResumen(Pagina& p, const ContenidoPagina& c, const std::string& titulo) {
    p.Elemento("h1", titulo);
    // Results of a run that did not finish: said before anything else.
    for (const std::string& l : c.filas.comentarios)
        if (l.rfind(kPrefijoInacabada, 0) == 0) {
            p.Marca("\n");
            p.Elemento("p id=\"unfinished\" role=\"alert\" style=\"background: #fff3cd; border: 2px solid #b45309; "
                       "color: #7a2e00; font-weight: bold; padding: 0.6em 0.8em;\"",
                       l);
        }
    if (!c.veredicto.empty()) {
        p.Marca("\n<section id=\"verdict\">\n<h2>The verdict</h2>\n<p class=\"veredicto\" id=\"verdict-text\">");
        for (std::size_t i = 0; i < c.veredicto.size(); ++i) {
            if (i > 0) p.Marca(" ");
            p.Texto(c.veredicto[i]);
        }
        p.Marca("</p>\n</section>");
    }
    p.Marca("\n<section id=\"run\">\n<h2>The run</h2>\n<ul class=\"resumen\" id=\"summary\">\n");
    const auto& com = c.filas.comentarios;
    for (std::size_t i = 1; i < com.size(); ++i) {
        p.Elemento("li", com[i]);
        p.Marca("\n");
    }
    p.Marca("</ul>\n");
    if (!c.importacion.empty()) {
        p.Marca("<p class=\"nota\">From the import's log: who and what was kept and left out.</p>\n"
                "<pre class=\"registro\" id=\"import\">");
        for (const std::string& l : c.importacion) {
            p.Texto(l);
            p.Marca("\n");
        }
        p.Marca("</pre>\n");
    }
    p.Marca("</section>\n");
}

// report.svg without its XML declaration, as an element of the page.
void EscribirImagen(Pagina& p, std::string_view svg) {
    if (svg.substr(0, 5) == "<?xml") {
        const std::size_t fin = svg.find("?>");
        svg.remove_prefix(fin == std::string_view::npos ? svg.size() : fin + 2);
        while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r')) svg.remove_prefix(1);
    }
    p.Marca("<section id=\"picture\">\n<h2>The picture</h2>\n<figure>\n");
    p.Marca(svg);
    p.Marca("</figure>\n</section>\n");
}

// Notes on the cells of one column, row by row: the cell's title, marked.
struct NotasColumna {
    std::size_t columna = static_cast<std::size_t>(-1);
    const std::vector<std::string>* notas = nullptr;
};

// The mark of a note on a p_fwer_ev: an extrapolation, the bound, both.
std::string_view MarcaNota(std::string_view nota) {
    const bool fuera = nota.find("above every permutation") != std::string_view::npos,
               cota = nota.find("p_bonferroni") != std::string_view::npos;
    return fuera && cota ? "\u2020\u2021" : fuera ? "\u2020" : "\u2021";
}

// A number cell with its note, the mark drawn by the style so that a sort
// still reads the number.
void CeldaConNota(Pagina& p, const std::string& valor, const std::string& nota) {
    p.Marca("<td class=\"n\" data-nota=\"");
    p.Marca(MarcaNota(nota));
    p.Marca("\" title=\"");
    p.Texto(nota);
    p.Marca("\">");
    p.Texto(valor);
    p.Marca("</td>");
}

// A table of text fields; `barra`, when it names a column, draws each of
// its values as a bar, as long against the largest as the value is.
void EscribirTabla(Pagina& p, const TablaTexto& t, const char* id, std::size_t barra, const NotasColumna& n = {}) {
    double mayor = 0;
    if (barra < t.columnas.size())
        for (const auto& fila : t.filas)
            if (barra < fila.size()) mayor = std::max(mayor, std::atof(fila[barra].c_str()));
    p.Marca("<div class=\"tabla\">\n<table class=\"ordenable\" id=\"");
    p.Marca(id);
    p.Marca("\">\n<thead><tr>");
    for (const std::string& col : t.columnas) p.Elemento("th scope=\"col\"", col);
    p.Marca("</tr></thead>\n<tbody>\n");
    for (std::size_t r = 0; r < t.filas.size(); ++r) {
        const auto& fila = t.filas[r];
        p.Marca("<tr>");
        for (std::size_t i = 0; i < fila.size(); ++i) {
            if (i == n.columna && r < n.notas->size() && !(*n.notas)[r].empty()) {
                CeldaConNota(p, fila[i], (*n.notas)[r]);
            } else if (i == barra && mayor > 0) {
                char ancho[32];
                std::snprintf(ancho, sizeof ancho, "%.1f", 100.0 * std::max(0.0, std::atof(fila[i].c_str())) / mayor);
                p.Marca("<td class=\"n barra\"><span class=\"barra\" style=\"width:");
                p.Marca(ancho);
                p.Marca("%\"></span>");
                p.Texto(fila[i]);
                p.Marca("</td>");
            } else {
                p.Elemento(EsNumero(fila[i]) ? "td class=\"n\"" : "td", fila[i]);
            }
        }
        p.Marca("</tr>\n");
    }
    p.Marca("</tbody>\n</table>\n</div>\n");
}

void EscribirFilas(Pagina& p, const ContenidoPagina& c) {
    const std::size_t n = c.filas.filas.size();
    p.Marca("<section id=\"results\">\n<h2>The strongest rows</h2>\n<p class=\"nota\">");
    if (n == c.filasInforme)
        p.Texto(n == 0 ? std::string("report.tsv holds no rows.")
                       : "All " + Miles(n) + (n == 1 ? " row" : " rows") + " of report.tsv, in rank order.");
    else
        p.Texto("The " + Miles(n) + " strongest of the " + Miles(c.filasInforme) +
                " rows of report.tsv, in rank order; the rest are in the file.");
    if (n > 1) p.Texto(" Click a column head to sort by it; rank puts them back in order.");
    p.Marca("</p>\n");
    NotasColumna notas;
    if (c.ajuste) notas = {c.filas.Columna("p_fwer_ev"), &c.ajuste->notas};
    if (!c.filas.columnas.empty()) EscribirTabla(p, c.filas, "rows", c.filas.columnas.size(), notas);
    if (c.ajuste && notas.columna < c.filas.columnas.size()) {
        const auto& v = c.ajuste->notas;
        const auto con = [&](const char* que) {
            return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(que) != s.npos; });
        };
        if (con("above every permutation"))
            p.Marca("<p class=\"nota\" id=\"by-the-fit\">&#8224; above every permutation: by the fit. The row's "
                    "min_Z2 is above the largest max_min_Z2, so its p_fwer_ev extrapolates the fitted Gumbel "
                    "beyond the permutations.</p>\n");
        if (con("p_bonferroni"))
            p.Marca("<p class=\"nota\" id=\"by-the-bound\">&#8225; p_bonferroni is the smaller: the union bound "
                    "under each study's own tail is below the fit's figure, and p_fwer_ev shows the bound.</p>\n");
    }
    p.Marca("</section>\n");
}

void EscribirAjuste(Pagina& p, const AjustePagina& a) {
    p.Marca("<section id=\"tail-fit\">\n<h2>The permutations' tail</h2>\n<p class=\"nota\">The maxima of the "
            "permutations against the fitted Gumbel law, whose tail gives p_fwer_ev below what counting the "
            "permutations can show (p_fwer stays the exact figure). Family-wise levels by the fit:</p>\n"
            "<ul class=\"resumen\" id=\"tail-levels\">\n");
    for (const std::string& l : a.niveles) {
        p.Elemento("li", l);
        p.Marca("\n");
    }
    p.Marca("</ul>\n");
    for (const std::string& l : a.avisos) {
        p.Elemento("p class=\"aviso\"", l);
        p.Marca("\n");
    }
    p.Marca("<figure>\n");
    std::string_view svg = a.svg;
    if (svg.substr(0, 5) == "<?xml") svg.remove_prefix(std::min(svg.size(), svg.find("?>") + 3));
    p.Marca(svg);
    p.Marca("</figure>\n</section>\n");
}

void EscribirVariantes(Pagina& p, const TablaTexto& v, std::uint64_t total) {
    p.Marca("<section id=\"variants\">\n<h2>The variants behind the rows</h2>\n");
    // Its "# " lines after the first, which names the analysis as the page's title does.
    for (std::size_t i = 1; i < v.comentarios.size(); ++i) p.Elemento("p class=\"nota\"", v.comentarios[i]);
    p.Marca("\n<p class=\"nota\">");
    p.Texto((v.filas.size() == total ? "All " + Miles(total) : "The first " + Miles(v.filas.size()) + " of " +
                                                                   Miles(total)) +
            " variables of report-variants.tsv, those in most rows first; the bars draw their partners.");
    p.Marca("</p>\n");
    if (!v.columnas.empty()) EscribirTabla(p, v, "variants-table", v.Columna("partners"));
    p.Marca("</section>\n");
}

void EscribirLectura(Pagina& p, bool conVariantes) {
    p.Marca(
        "<section id=\"reading\">\n<h2>How to read this</h2>\n<dl class=\"lectura\">\n"
        "<dt>A row</dt><dd>One genotype group of a combination of variants (a variant, a pair, ...) that "
        "reached the threshold in every study. Columns ending in _1, _2, ... are the figures of study 1, 2, "
        "...: carriers and missing among cases and controls, the odds ratio (OR) of carrying the group, "
        "its Z, Z&sup2; and two-sided p.</dd>\n"
        "<dt>The rank</dt><dd>Rows are ranked by their weakest study (min_Z2, or the analysis's own "
        "figure): a row is only as strong as the study where it is weakest. Ties keep the order in which "
        "the results were read.</dd>\n"
        "<dt>Significance</dt><dd>The threshold is met in each study on its own. Against the many tests "
        "of a scan, read p_bonferroni (or p_fwer, from permutations) where the table has them, or compare "
        "the p-values with the line 0.05 / tests in the run's summary.</dd>\n"
        "<dt>Direction</dt><dd>An OR above 1 in one study and below 1 in another is an effect of opposite "
        "direction: the studies do not agree on it, however strong each is. The direction column says "
        "same or opposite, and the picture draws opposite rows as hollow marks.</dd>\n");
    if (conVariantes)
        p.Marca("<dt>The variants</dt><dd>A variant with many partners and a large marginal figure of its "
                "own is a single-variant effect, not an interaction: every pair with it passes because of "
                "it.</dd>\n");
    p.Marca("</dl>\n</section>\n");
}

std::string LeerTodo(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    if (!in) throw ErrorFatal("", "cannot open " + ruta + ": " + std::strerror(errno));
    std::ostringstream texto;
    texto << in.rdbuf();
    if (in.bad()) throw ErrorFatal("", "cannot read " + ruta);
    return texto.str();
}

}  // namespace

ContenidoPagina LeerContenidoPagina(const std::string& dir, const std::string& rutaTsv, std::uint64_t filasTsv,
                                    const std::string& rutaSvg, const std::optional<VariantesPagina>& variantes) {
    ContenidoPagina c;
    c.filas = LeerTablaTexto(rutaTsv, kFilasPagina);
    c.filasInforme = filasTsv;
    c.svg = LeerTodo(rutaSvg);
    if (variantes) {
        c.variantes = LeerTablaTexto(variantes->ruta, kVariantesPagina);
        c.variantesInforme = variantes->filas;
    }
    c.importacion = LeerExclusionesImportacion(dir + "import.log");
    return c;
}

std::string EscaparHTML(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char ch : texto) {
        switch (ch) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&#39;"; break;
            default: r += ch;
        }
    }
    return r;
}

void EscribirPaginaInforme(FicheroSalida& f, const ContenidoPagina& c) {
    Pagina p(f);
    const std::string titulo =
        c.filas.comentarios.empty() ? std::string("trvx report") : c.filas.comentarios.front();
    EscribirCabeza(p, titulo);
    EscribirResumen(p, c, titulo);
    EscribirImagen(p, c.svg);
    if (c.ajuste) EscribirAjuste(p, *c.ajuste);
    EscribirFilas(p, c);
    if (c.variantes) EscribirVariantes(p, *c.variantes, c.variantesInforme);
    EscribirLectura(p, c.variantes.has_value());
    p.Marca("<script>");
    p.Marca(kGuionPagina);
    p.Marca("</script>\n</body>\n</html>\n");
}

}  // namespace trvx
