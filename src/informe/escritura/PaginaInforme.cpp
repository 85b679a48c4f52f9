/*
 * Writes the report as a single HTML page with its style, script and pictures inside it.
 * LeerContenidoPagina gathers the tables, the picture and the import's log; it does not set the
 * verdict or the fit, whose sections are left out when empty. EscribirPaginaInforme first finds
 * the rows that the verdict names, rereading the table if needed, because the verdict is written
 * before the rows and links to them. The sections then go out in order through one Pagina, and
 * their links rest on matching anchors: "row-" with a rank and "variant-" with a row number.
 */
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
#include "informe/escritura/ColumnasPagina.h"
#include "informe/escritura/EstiloPagina.h"

namespace trvx {

namespace {

// A figure as the report prints it: a number, "inf", "-inf" or "nan".
bool EsNumero(std::string_view s) {
    if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return true;
    if (s.empty()) return false;
    // The whole text has to be the number: "12" and "1e-5" pass, "12 of 40" does not.
    double x = 0;
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    return ec == std::errc() && fin == s.data() + s.size();
}

// Thin writer over the output file that keeps markup and text apart: Marca writes as given, Texto
// and Elemento escape. What comes from tables, logs or ids belongs in the latter two, or a "<" in
// an id would break the page.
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
        // The opening tag may carry attributes, and the closing one takes just the name before the
        // first space: for td class="n" it is td.
        f_.Texto(tag.substr(0, tag.find(' ')));
        f_.Texto(">");
    }

private:
    // Not owned; the file must outlive the page.
    FicheroSalida& f_;
};

// "1000", "1,000,000": counts as a reader takes them in.
std::string Miles(std::uint64_t n) {
    // A comma goes where the digits left are a multiple of three: 1234567 has 6 left at its second
    // digit and 3 at its fifth, giving 1,234,567.
    const std::string d = std::to_string(n);
    std::string s;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) s.push_back(',');
        s.push_back(d[i]);
    }
    return s;
}

// The rows that the verdict names ("the strongest rs3 AG × rs11 AG"), found
// by their labels among the table's rows: where each is named and the rank
// it links to.
class FilasNombradas : public FilasBuscadas {
public:
    // One mention in the verdict: the index of its sentence and the byte where the label starts.
    // The length stays 0 until a row's label is matched there, as the text alone does not tell
    // where the label ends.
    struct Nombre {
        std::size_t frase = 0, inicio = 0, largo = 0;
        std::string rango;  // "" until its row is found
    };

    // Notes each place after "the strongest " as a name to be found. They are stored by sentence
    // and then by position, an order that EscribirFrase relies on. The sentences are kept by
    // reference, so the verdict must outlive this object.
    explicit FilasNombradas(const std::vector<std::string>& veredicto) : frases_(veredicto) {
        static constexpr std::string_view kAntes = "the strongest ";
        for (std::size_t f = 0; f < frases_.size(); ++f)
            for (std::size_t i = 0; (i = frases_[f].find(kAntes, i)) != std::string::npos; i += kAntes.size())
                nombres_.push_back({f, i + kAntes.size(), 0, {}});
    }
    // Says whether a row is named, and as a side effect records its rank on each mention it
    // matches. A mention that already has its row is passed over, so the first match stays and the
    // same row offered again is not wanted twice.
    bool Quiere(const std::vector<std::string>& columnas, const std::vector<std::string>& fila) override {
        // The layout is worked out again only when the columns change, not for each row.
        if (columnas != columnas_) {
            columnas_ = columnas;
            d_ = DisponerColumnas(columnas, true);
        }
        // A row without a rank has no anchor to link to, and one without variants has no label to
        // compare.
        if (d_.rango >= fila.size() || d_.variantes.empty()) return false;
        const std::string etiqueta = EtiquetaFila(d_, fila);
        bool quiere = false;
        for (Nombre& n : nombres_) {
            if (!n.rango.empty() || !Nombra(frases_[n.frase], n.inicio, etiqueta)) continue;
            n.largo = etiqueta.size();
            n.rango = fila[d_.rango];
            quiere = true;
        }
        return quiere;
    }
    // True as well when the verdict names no row, which spares the second reading of the table.
    bool Completo() const override {
        return std::all_of(nombres_.begin(), nombres_.end(), [](const Nombre& n) { return !n.rango.empty(); });
    }
    const std::vector<Nombre>& Nombres() const { return nombres_; }

private:
    // The label at `i` of `frase`, the whole of what is named there.
    static bool Nombra(const std::string& frase, std::size_t i, const std::string& etiqueta) {
        // A matching start is not enough: in "the strongest rs11 (" the label "rs1" also fits, but
        // the "1" after it shows that another id is named. What follows must be the end, " (", "."
        // or ";".
        if (frase.compare(i, etiqueta.size(), etiqueta) != 0) return false;
        const std::string_view tras = std::string_view(frase).substr(i + etiqueta.size());
        return tras.empty() || tras.substr(0, 2) == " (" || tras[0] == '.' || tras[0] == ';';
    }

    // A reference to the verdict's sentences, not a copy.
    const std::vector<std::string>& frases_;
    std::vector<Nombre> nombres_;
    // The columns that d_ was laid out for.
    std::vector<std::string> columnas_;
    DisposicionPagina d_;
};

// A sentence of the verdict, each row it names followed by a link to it.
void EscribirFrase(Pagina& p, const std::string& frase, std::size_t f, const FilasNombradas& nombradas) {
    // Bytes of the sentence already written. For "the strongest rs3 AG." with the row at rank 2,
    // the text goes out up to "AG", then the link to row-2, then the final "." after the loop. A
    // mention without its row stays plain text.
    std::size_t hecho = 0;
    for (const FilasNombradas::Nombre& n : nombradas.Nombres()) {
        if (n.frase != f || n.rango.empty()) continue;
        const std::size_t fin = n.inicio + n.largo;
        p.Texto(std::string_view(frase).substr(hecho, fin - hecho));
        p.Marca(" <a class=\"a-fila\" href=\"#row-");
        p.Texto(n.rango);
        p.Marca("\">&#8595;&#160;rank ");
        p.Texto(n.rango);
        p.Marca("</a>");
        hecho = fin;
    }
    p.Texto(std::string_view(frase).substr(hecho));
}

void EscribirCabeza(Pagina& p, const std::string& titulo) {
    // The policy blocks whatever the page would load from elsewhere and allows inline style,
    // inline script and data: images. A linked stylesheet, font or script added later would not
    // load.
    p.Marca("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n");
    p.Elemento("title", titulo);
    p.Marca("\n<style>");
    p.Marca(kEstiloPagina);
    p.Marca("</style>\n</head>\n<body>\n");
}

// The title, a warning when the run did not finish, and the verdict.
void EscribirVeredicto(Pagina& p, const ContenidoPagina& c, const std::string& titulo,
                       const FilasNombradas& nombradas) {
    // The title comes first, then one alert per comment line that starts with kPrefijoInacabada
    // (rfind at position 0 is a test for a prefix). The alerts carry their own style in the tag.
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
        // The index i must be the sentence's place in the verdict, as Nombre::frase holds that
        // same number.
        for (std::size_t i = 0; i < c.veredicto.size(); ++i) {
            if (i > 0) p.Marca(" ");
            EscribirFrase(p, c.veredicto[i], i, nombradas);
        }
        p.Marca("</p>\n</section>");
    }
    p.Marca("\n");
}

// The run: the "# " lines of report.tsv, and who an import left out.
void EscribirCorrida(Pagina& p, const ContenidoPagina& c) {
    p.Marca("<section id=\"run\">\n<h2>The run</h2>\n<ul class=\"resumen\" id=\"summary\">\n");
    const auto& com = c.filas.comentarios;
    // Starts at 1 because the first line is already the page's title.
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
    // An XML declaration has no place inside an HTML body, so it is cut together with the line
    // breaks after it. If its end is missing, nothing of the text is kept.
    if (svg.substr(0, 5) == "<?xml") {
        const std::size_t fin = svg.find("?>");
        svg.remove_prefix(fin == std::string_view::npos ? svg.size() : fin + 2);
        while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r')) svg.remove_prefix(1);
    }
    p.Marca("<section id=\"picture\">\n<h2>The picture</h2>\n<figure>\n");
    p.Marca(svg);
    p.Marca("</figure>\n</section>\n");
}

// The mark of a note on a p_fwer_ev: an extrapolation, the bound, both.
std::string_view MarcaNota(std::string_view nota) {
    // A dagger marks a figure above every permutation, a double dagger the bound, and both appear
    // when the note holds both phrases. EscribirFilas looks for the same phrases to decide which
    // footnotes to print, so a change of wording has to reach both places.
    const bool fuera = nota.find("above every permutation") != std::string_view::npos,
               cota = nota.find("p_bonferroni") != std::string_view::npos;
    return fuera && cota ? "\u2020\u2021" : fuera ? "\u2020" : "\u2021";
}

// A number cell with its note, the mark drawn by the style so that a sort
// still reads the number.
void CeldaConNota(Pagina& p, const std::string& valor, const std::string& nota) {
    // The note goes into an attribute; that works because EscaparHTML also escapes quotes.
    p.Marca("<td class=\"n\" data-nota=\"");
    p.Marca(MarcaNota(nota));
    p.Marca("\" title=\"");
    p.Texto(nota);
    p.Marca("\">");
    p.Texto(valor);
    p.Marca("</td>");
}

// Ids longer than this are cut, with an ellipsis, their full text on hover.
constexpr std::size_t kLargoId = 20;

// A text cell, a number (or a figure that is not there, NA) right-aligned.
void Celda(Pagina& p, const std::string& valor) {
    p.Elemento(EsNumero(valor) || valor == "NA" ? "td class=\"n\"" : "td", valor);
}

// An id cell: up to kLargoId characters as they are, a longer id cut to
// kLargoId - 1 and an ellipsis, its whole text in the title.
void CeldaId(Pagina& p, const std::string& id) {
    // Characters are counted by the bytes that start one, as UTF-8 continuation bytes have 10 as
    // their high bits. The cut is the byte where the 20th character begins, so it does not split a
    // character: an id of 25 keeps 19 and the ellipsis, one of 20 stays whole.
    std::size_t caracteres = 0, corte = id.size();
    for (std::size_t i = 0; i < id.size(); ++i)
        if ((static_cast<unsigned char>(id[i]) & 0xC0) != 0x80 && ++caracteres == kLargoId) corte = i;
    if (caracteres <= kLargoId) {
        p.Elemento("td class=\"id\"", id);
        return;
    }
    p.Marca("<td class=\"id\" title=\"");
    p.Texto(id);
    p.Marca("\">");
    p.Texto(std::string_view(id).substr(0, corte));
    p.Marca("\u2026</td>");
}

// A figure drawn as a bar as long against the largest as it is.
void CeldaBarra(Pagina& p, const std::string& valor, double mayor) {
    // The width is a percentage of `mayor`, which must be above 0; EscribirTabla checks that. A
    // value of 5 against 20 gives 25.0. Text that is no number, such as NA, counts as 0 and gets
    // an empty bar.
    char ancho[32];
    std::snprintf(ancho, sizeof ancho, "%.1f", 100.0 * std::max(0.0, std::atof(valor.c_str())) / mayor);
    p.Marca("<td class=\"n barra\"><span class=\"barra\" style=\"width:");
    p.Marca(ancho);
    p.Marca("%\"></span>");
    p.Texto(valor);
    p.Marca("</td>");
}

// A field of a row, or an empty string when the row is shorter than the index, so short rows give
// empty cells. The reference is to the row itself or to a static string, so it must not be used
// after the row is gone.
const std::string& CampoDe(const std::vector<std::string>& fila, std::size_t i) {
    static const std::string kVacio;
    return i < fila.size() ? fila[i] : kVacio;
}

// The table of variables, its columns in the order `orden`; `barra`, when
// it names a column, draws each of its values as a bar. Row r has the
// anchor "variant-r", which the rows' verdict words link to.
void EscribirTabla(Pagina& p, const TablaTexto& t, const char* id, const std::vector<std::size_t>& orden,
                   std::size_t barra) {
    // Stays 0 when `barra` names no column or no value is positive; the cells are then written
    // without bars, which also avoids a division by 0.
    double mayor = 0;
    if (barra < t.columnas.size())
        for (const auto& fila : t.filas) mayor = std::max(mayor, std::atof(CampoDe(fila, barra).c_str()));
    const std::size_t columnaId = t.Columna("id");
    p.Marca("<div class=\"tabla\">\n<table class=\"ordenable\" id=\"");
    p.Marca(id);
    p.Marca("\">\n<thead><tr>");
    for (const std::size_t i : orden) p.Elemento("th scope=\"col\"", t.columnas[i]);
    p.Marca("</tr></thead>\n<tbody>\n");
    for (std::size_t r = 0; r < t.filas.size(); ++r) {
        const auto& fila = t.filas[r];
        // Numbered from 1 in table order, the same number that EscribirFilas stores for each
        // variant's link.
        p.Marca("<tr id=\"variant-" + std::to_string(r + 1) + "\">");
        for (const std::size_t i : orden) {
            if (i == columnaId) CeldaId(p, CampoDe(fila, i));
            else if (i == barra && mayor > 0) CeldaBarra(p, CampoDe(fila, i), mayor);
            else Celda(p, CampoDe(fila, i));
        }
        p.Marca("</tr>\n");
    }
    p.Marca("</tbody>\n</table>\n</div>\n");
}

// What the rows' table needs beyond its rows: the notes on p_fwer_ev by the
// fit, and where each variant's row of the variants table is.
struct ApoyoFilas {
    // The column whose cells carry notes. It is set together with `notas`, and the pointer is read
    // only for a column equal to this one, so the null default is not followed.
    std::size_t columnaNotas = kSinColumna;
    const std::vector<std::string>* notas = nullptr;
    // Searched from the front, so of two rows with the same id the first gets the link.
    std::vector<std::pair<std::string, std::size_t>> variantes;  // id -> its row of the variants table
};

// The verdict word, the variant it names linked to its row of the
// variants table when the page shows it.
void CeldaVeredicto(Pagina& p, const PalabraVeredicto& v, const std::string& id, const ApoyoFilas& a) {
    p.Marca("<td class=\"veredicto\">");
    const auto fila = std::find_if(a.variantes.begin(), a.variantes.end(), [&](const auto& x) { return x.first == id; });
    if (v.variante == kSinColumna || fila == a.variantes.end()) {
        p.Texto(v.texto);
    } else {
        // Rests on the text ending with the id when the word names a variant: "own effect of rs3"
        // with id rs3 is written as "own effect of " and then rs3 as the link. Without a named
        // variant, or when its row is not on the page, the text goes out whole.
        p.Texto(std::string_view(v.texto).substr(0, v.texto.size() - id.size()));
        p.Marca("<a href=\"#variant-" + std::to_string(fila->second) + "\">");
        p.Texto(id);
        p.Marca("</a>");
    }
    p.Marca("</td>");
}

// Under a row, its per-study counts and figures: a study to a line.
void EscribirEstudios(Pagina& p, const DisposicionPagina& d, const std::vector<std::string>& fila,
                      std::size_t columnas) {
    // Needs at least one study, since the heads come from the first; the caller checks. The
    // figures of the other studies must be in the same order to stand under the right heads.
    // `columnas` makes the single cell span the whole outer table.
    p.Marca("<tr class=\"estudios\"><td colspan=\"" + std::to_string(columnas) +
            "\"><table class=\"estudios\">\n<thead><tr><th scope=\"col\">study</th>");
    for (const auto& [nombre, i] : d.estudios.front().figuras) p.Elemento("th scope=\"col\"", nombre);
    p.Marca("</tr></thead>\n<tbody>\n");
    for (const ColumnasEstudio& e : d.estudios) {
        p.Marca("<tr>");
        p.Elemento("td class=\"n\"", e.numero);
        for (const auto& [nombre, i] : e.figuras) Celda(p, CampoDe(fila, i));
        p.Marca("</tr>\n");
    }
    p.Marca("</tbody>\n</table></td></tr>\n");
}

// A head of the rows' table, free to break before the number of its
// variant ("genotype_" over "1"): the heads are wider than the figures
// under them.
void CabezaFilas(Pagina& p, const std::string& nombre) {
    // With no underscore, npos + 1 wraps to 0 and the name counts as not numbered. "genotype_1"
    // breaks before the 1, while "min_Z2" stays whole because "Z2" is not all digits.
    const std::size_t corte = nombre.rfind('_') + 1;
    const bool numerada = corte > 1 && corte < nombre.size() &&
                          nombre.find_first_not_of("0123456789", corte) == std::string::npos;
    p.Marca("<th scope=\"col\">");
    p.Texto(std::string_view(nombre).substr(0, numerada ? corte : nombre.size()));
    if (numerada) {
        p.Marca("<wbr>");
        p.Texto(std::string_view(nombre).substr(corte));
    }
    p.Marca("</th>");
}

// The rows' table: a row to a <tbody>, its leading cells on the first line
// and its studies' figures on a second that the row's <details> opens
// (without scripts; where the style cannot hide it, it stays open).
void EscribirTablaFilas(Pagina& p, const TablaTexto& t, const DisposicionPagina& d, const ApoyoFilas& a) {
    p.Marca("<div class=\"tabla\">\n<table class=\"ordenable filas\" id=\"rows\">\n<thead><tr>");
    // Counts the head cells for the colspan of the studies' line, so it must keep step with the
    // cells written below. With a rank, two variants of id, place and genotype, four decisive
    // columns and a verdict it is 1 + 6 + 4 + 1 = 12.
    std::size_t columnas = d.decisivas.size() + d.resto.size() + d.conVeredicto;
    if (d.rango != kSinColumna) {
        CabezaFilas(p, t.columnas[d.rango]);
        ++columnas;
    }
    for (const ColumnasVariante& v : d.variantes) {
        if (v.id != kSinColumna) CabezaFilas(p, t.columnas[v.id]);
        // Chromosome and position share one cell, present if either column is; it counts once in
        // `columnas`.
        if (v.chr != kSinColumna || v.pos != kSinColumna) CabezaFilas(p, "chr:pos_" + v.numero);
        if (v.genotipo != kSinColumna) CabezaFilas(p, t.columnas[v.genotipo]);
        columnas += (v.id != kSinColumna) + (v.chr != kSinColumna || v.pos != kSinColumna) + (v.genotipo != kSinColumna);
    }
    for (const std::size_t i : d.decisivas) CabezaFilas(p, t.columnas[i]);
    if (d.conVeredicto) CabezaFilas(p, "verdict");
    for (const std::size_t i : d.resto) CabezaFilas(p, t.columnas[i]);
    p.Marca("</tr></thead>\n");
    const bool conEstudios = !d.estudios.empty();
    for (std::size_t r = 0; r < t.filas.size(); ++r) {
        const auto& fila = t.filas[r];
        const std::string& rango = CampoDe(fila, d.rango);
        p.Marca("<tbody class=\"fila\"");
        // The anchor that the verdict's links point to; without a rank there is none.
        if (!rango.empty()) {
            p.Marca(" id=\"row-");
            p.Texto(rango);
            p.Marca("\"");
        }
        p.Marca("><tr>");
        if (d.rango != kSinColumna) {
            p.Marca("<td class=\"n\">");
            if (conEstudios) p.Marca("<details><summary title=\"the row's figures in each study\">");
            p.Texto(rango);
            if (conEstudios) p.Marca("</summary></details>");
            p.Marca("</td>");
        }
        // The cells follow the same order and conditions as the heads above; a change in one needs
        // the same change in the other.
        for (const ColumnasVariante& v : d.variantes) {
            if (v.id != kSinColumna) CeldaId(p, CampoDe(fila, v.id));
            if (v.chr != kSinColumna || v.pos != kSinColumna) p.Elemento("td", LugarVariante(v, fila));
            if (v.genotipo != kSinColumna) p.Elemento("td", CampoDe(fila, v.genotipo));
        }
        for (const std::size_t i : d.decisivas) {
            // Notes go by the row's index in the table. A row past the end of the notes, or with
            // an empty note, gets a plain cell.
            if (i == a.columnaNotas && r < a.notas->size() && !(*a.notas)[r].empty())
                CeldaConNota(p, CampoDe(fila, i), (*a.notas)[r]);
            else
                Celda(p, CampoDe(fila, i));
        }
        if (d.conVeredicto) {
            // v.variante is an index into d.variantes, used to fetch the id that the word ends
            // with; without a variant the id is left empty.
            const PalabraVeredicto v = VeredictoFila(d, fila);
            CeldaVeredicto(p, v, v.variante == kSinColumna ? "" : CampoDe(fila, d.variantes[v.variante].id), a);
        }
        for (const std::size_t i : d.resto) Celda(p, CampoDe(fila, i));
        p.Marca("</tr>\n");
        if (conEstudios) EscribirEstudios(p, d, fila, columnas);
        p.Marca("</tbody>\n");
    }
    p.Marca("</table>\n</div>\n");
}

void EscribirFilas(Pagina& p, const ContenidoPagina& c, std::size_t nombradas) {
    // The rows added for the verdict stand at the end of the table, so the rest of them are the
    // strongest. With 1,002 rows, 2 of them added, and 25,000 in the file, the sentence says "The
    // 1,000 strongest of the 25,000 rows" and then mentions the 2 rows the verdict names.
    const std::size_t n = c.filas.filas.size() - nombradas;
    p.Marca("<section id=\"results\">\n<h2>The strongest rows</h2>\n<p class=\"nota\">");
    if (n == c.filasInforme)
        p.Texto(n == 0 ? std::string("report.tsv holds no rows.")
                       : "All " + Miles(n) + (n == 1 ? " row" : " rows") + " of report.tsv, in rank order.");
    else
        p.Texto("The " + Miles(n) + " strongest of the " + Miles(c.filasInforme) + " rows of report.tsv, in rank order" +
                (nombradas == 0 ? std::string()
                                : ", and after them the " + (nombradas == 1 ? std::string("row") : Miles(nombradas) + " rows") +
                                      " the verdict names") +
                "; the rest are in the file.");
    if (n > 0) p.Texto(" A click on a row opens its figures in each study.");
    if (n > 1) p.Texto(" Click a column head to sort by it; rank puts them back in order.");
    p.Marca("</p>\n");
    ApoyoFilas a;
    // Column and notes are set together, as ApoyoFilas needs; `a` only points into `c`.
    if (c.ajuste) {
        a.columnaNotas = c.filas.Columna("p_fwer_ev");
        a.notas = &c.ajuste->notas;
    }
    if (c.variantes) {
        const std::size_t id = c.variantes->Columna("id");
        // r + 1 matches the anchors that EscribirTabla gives the variants table.
        for (std::size_t r = 0; r < c.variantes->filas.size(); ++r)
            a.variantes.emplace_back(CampoDe(c.variantes->filas[r], id), r + 1);
    }
    if (!c.filas.columnas.empty())
        EscribirTablaFilas(p, c.filas, DisponerColumnas(c.filas.columnas, !c.veredicto.empty()), a);
    // A footnote is printed only if some note holds its phrase, so the page does not explain a
    // mark that no note calls for.
    if (c.ajuste && a.columnaNotas < c.filas.columnas.size()) {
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

// Writes the levels as a list, the warnings as paragraphs of their own and then the picture of the
// fit. Levels and warnings are escaped, the picture is written as markup.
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
    // GraficoSVG::Documento ends its declaration with "?>" and a line break, which are the three
    // characters skipped here.
    if (svg.substr(0, 5) == "<?xml") svg.remove_prefix(std::min(svg.size(), svg.find("?>") + 3));
    p.Marca(svg);
    p.Marca("</figure>\n</section>\n");
}

// The variants table leads with the variable, its rows, its partners, its
// p_given and its marginal figure in every study; the others follow.
std::vector<std::size_t> OrdenVariantes(const std::vector<std::string>& columnas) {
    // A name ending in "_" matches as a prefix, the others must be equal. Columns chr, id,
    // marginal_1, results, marginal_2 come out as indices 1, 3, 2, 4, 0. `puesta` keeps a column
    // from being placed twice, so the result holds each index once.
    static constexpr std::string_view kPrimeras[] = {"id", "results", "partners", "p_given", "marginal_"};
    std::vector<std::size_t> orden;
    std::vector<bool> puesta(columnas.size(), false);
    for (const std::string_view nombre : kPrimeras)
        for (std::size_t i = 0; i < columnas.size(); ++i)
            if (!puesta[i] && (nombre.back() == '_' ? columnas[i].rfind(nombre, 0) == 0 : columnas[i] == nombre)) {
                orden.push_back(i);
                puesta[i] = true;
            }
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (!puesta[i]) orden.push_back(i);
    return orden;
}

// `total` counts the rows of the file, while `v` may hold fewer; the sentence says "All" only when
// the two agree. Nothing is sorted here, so the claim about the order rests on the order of the
// file.
void EscribirVariantes(Pagina& p, const TablaTexto& v, std::uint64_t total) {
    p.Marca("<section id=\"variants\">\n<h2>The variants behind the rows</h2>\n");
    // Its "# " lines after the first, which names the analysis as the page's title does.
    for (std::size_t i = 1; i < v.comentarios.size(); ++i) p.Elemento("p class=\"nota\"", v.comentarios[i]);
    p.Marca("\n<p class=\"nota\">");
    p.Texto((v.filas.size() == total ? "All " + Miles(total) : "The first " + Miles(v.filas.size()) + " of " +
                                                                   Miles(total)) +
            " variables of report-variants.tsv, those in most rows first; the bars draw their partners.");
    p.Marca("</p>\n");
    // The column of partners is the one drawn as bars; if the table lacks it, the cells are plain.
    if (!v.columnas.empty()) EscribirTabla(p, v, "variants-table", OrdenVariantes(v.columnas), v.Columna("partners"));
    p.Marca("</section>\n");
}

// The text is fixed apart from the parts on the verdict word and the variants, which appear when
// the page has them. It is written as markup, so characters such as "<" must be entities here.
void EscribirLectura(Pagina& p, bool conVariantes, bool conVeredicto, std::size_t K) {
    p.Marca(
        "<section id=\"reading\">\n<h2>How to read this</h2>\n<dl class=\"lectura\">\n"
        "<dt>A row</dt><dd>One genotype group of a combination of variants (a variant, a pair, ...) that "
        "reached the threshold in every study: each variant's id, chromosome:position and genotype, then "
        "the figures to decide by. A click on a row opens its figures in each study: carriers and missing "
        "among cases and controls, the odds ratio (OR) of carrying the group, its Z, Z&sup2; and two-sided "
        "p. report.tsv has them all as columns, ending in _1, _2, ... for study 1, 2, ....</dd>\n"
        "<dt>The rank</dt><dd>Rows are ranked by their weakest study (min_Z2, or the analysis's own "
        "figure): a row is only as strong as the study where it is weakest. Ties keep the order in which "
        "the results were read.</dd>\n"
        "<dt>Significance</dt><dd>The threshold is met in each study on its own. Against the many tests "
        "of a scan, read p_bonferroni (or p_fwer, from permutations) where the table has them, or compare "
        "the p-values with the line 0.05 / tests in the run's summary.</dd>\n"
        "<dt>Direction</dt><dd>An OR above 1 in one study and below 1 in another is an effect of opposite "
        "direction: the studies do not agree on it, however strong each is. The direction column says "
        "same or opposite, and the picture draws opposite rows as hollow marks.</dd>\n");
    // Above two variables the verdict is about members, groups of K - 1 of the row's variants: for
    // K = 3, pairs out of 3. For smaller K the wording speaks of single variants.
    if (conVeredicto && K > 2)
        p.Marca("<dt>The verdict word</dt><dd>A member of a row is " + std::to_string(K - 1) + " of its " +
                std::to_string(K) + " variants; p_given_k is the k-th member's. own effect of a variant: "
                "every member that holds it does as well with any partner by chance (p_given above 0.05), so "
                "its own effect explains the row; own effect of rsX &#215; rsY: every member that holds both "
                "does, and neither alone explains it, so their joint effect (with any interaction between them) "
                "does; beyond every " + std::to_string(K - 1) + ": the row is more than any " +
                std::to_string(K - 1) + " of its variants make with a partner (beyond &lt;= 0.05), which does "
                "not say that all " + std::to_string(K) + " interact; not tested: family-wise significant, "
                "without the partner test's figures.</dd>\n");
    else if (conVeredicto)
        p.Marca("<dt>The verdict word</dt><dd>own effect of a variant: that variant with any partner does "
                "as well by chance (its p_given is above 0.05), so its own effect explains the row; beyond "
                "either: the row is stronger than either variant makes with any partner by chance (beyond "
                "&lt;= 0.05); not tested: family-wise significant, without the partner test's figures.</dd>\n");
    if (conVariantes)
        p.Marca("<dt>The variants</dt><dd>A variant with many partners and a large marginal figure of its "
                "own is a single-variant effect, not an interaction: every pair with it passes because of "
                "it.</dd>\n");
    p.Marca("</dl>\n</section>\n");
}

// Reads a file whole, byte for byte, and throws ErrorFatal if it cannot be opened or read. An
// empty file gives an empty string: inserting nothing marks `texto` as failed, but the check is on
// `in`.
std::string LeerTodo(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    if (!in) throw ErrorFatal("", "cannot open " + ruta + ": " + std::strerror(errno));
    std::ostringstream texto;
    texto << in.rdbuf();
    if (in.bad()) throw ErrorFatal("", "cannot read " + ruta);
    return texto.str();
}

}  // namespace

// `filasTsv` and the count in `variantes` are the totals of the files, kept beside the tables so
// that the page can say how much of each it shows. An unreadable picture ends in ErrorFatal
// through LeerTodo.
ContenidoPagina LeerContenidoPagina(const std::string& dir, const std::string& rutaTsv, std::uint64_t filasTsv,
                                    const std::string& rutaSvg, const std::optional<VariantesPagina>& variantes) {
    ContenidoPagina c;
    c.filas = LeerTablaTexto(rutaTsv, kFilasPagina);
    c.rutaFilas = rutaTsv;
    c.filasInforme = filasTsv;
    c.svg = LeerTodo(rutaSvg);
    if (variantes) {
        c.variantes = LeerTablaTexto(variantes->ruta, kVariantesPagina);
        c.variantesInforme = variantes->filas;
    }
    // `dir` is joined as it is, so it must end with its separator.
    c.importacion = LeerExclusionesImportacion(dir + "import.log");
    return c;
}

// Works byte by byte, which leaves UTF-8 intact because the five characters replaced are ASCII.
// Both kinds of quotes are covered, so the result also fits inside attributes. Unlike EscaparXML
// it neither checks the encoding nor drops control characters.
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
    // The rows the verdict names: among the strongest, or read from the
    // table past them and shown after them.
    FilasNombradas nombradas(c.veredicto);
    // Called for its side effect, recording the ranks; the rows are already on the page, so the
    // answer is not used.
    for (const auto& fila : c.filas.filas) nombradas.Quiere(c.filas.columnas, fila);
    const ContenidoPagina* contenido = &c;
    std::optional<ContenidoPagina> conNombradas;
    std::size_t anadidas = 0;
    // A second reading is worth it only if a name is still without its row, the file has more rows
    // than were loaded and its path is known.
    if (!nombradas.Completo() && c.filas.filas.size() < c.filasInforme && !c.rutaFilas.empty()) {
        // Names found in the first pass are no longer wanted, so a row already shown for them is
        // not added again.
        TablaTexto mas = LeerTablaTexto(c.rutaFilas, 0, &nombradas);
        // `c` is const, so the added rows go into a copy. The copy lives in this function's scope
        // because `contenido` points into it until the rows are written.
        conNombradas = c;
        anadidas = mas.filas.size();
        for (auto& fila : mas.filas) conNombradas->filas.filas.push_back(std::move(fila));
        contenido = &*conNombradas;
    }
    // What a reader decides by first: the verdict, the rows, the picture
    // and the variants; then how the run was made and how to read it.
    EscribirCabeza(p, titulo);
    // Comes after both searches, as it writes links just for the names whose row has been found.
    EscribirVeredicto(p, c, titulo, nombradas);
    EscribirFilas(p, *contenido, anadidas);
    EscribirImagen(p, c.svg);
    if (c.variantes) EscribirVariantes(p, *c.variantes, c.variantesInforme);
    if (c.ajuste) EscribirAjuste(p, *c.ajuste);
    EscribirCorrida(p, c);
    // K is taken from the table itself: the number of variants that its columns describe.
    EscribirLectura(p, c.variantes.has_value(), !c.veredicto.empty(),
                    DisponerColumnas(c.filas.columnas, false).variantes.size());
    // Placed at the end of the body, so the tables are already parsed when the script runs.
    p.Marca("<script>");
    p.Marca(kGuionPagina);
    p.Marca("</script>\n</body>\n</html>\n");
}

}  // namespace trvx
