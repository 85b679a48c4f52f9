/*
 * Puts together the summary lines of a run and writes its four report files. Resumir and
 * LineasSignificacion only build text; EscribirFicherosInforme takes the finished Resumen with the
 * ranked rows, writes the table, the picture and the variables' table to provisional files and
 * closes them, then builds the page by reading those closed files back. The files are confirmed
 * after the page is closed as well. One Resumen feeds both the '#' lines of the table and the
 * subtitles of the picture, so a change of wording there shows in both.
 */
#include "informe/escritura/FicherosInforme.h"

#include <cmath>
#include <cstdio>

#include "informe/escritura/EscritorTSV.h"
#include "informe/escritura/FigurasInforme.h"
#include "informe/escritura/MapaGenoma.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

// EscribirG returns the length it wrote, and that length ends the string; no terminating zero is
// relied on.
std::string G(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

// Three significant digits, for the picture.
std::string Breve(double v) {
    // The longest text of this format, such as -1.23e-308, takes 10 characters, so it is not cut.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// Whole counts as integers while doubles hold them exactly.
std::string Cuenta(double v) {
    // The limit is 2^53, from which neighbouring integers can share one double. A nan fails both
    // comparisons and goes to G, which also keeps the cast within its defined range.
    if (v >= 0 && v < 9007199254740992.0) return std::to_string(static_cast<std::int64_t>(v));
    return G(v);
}

// "1 study", "2 studies".
std::string Plural(std::uint64_t n, const char* uno, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

// The rank is the row's place in `filas`, counted from 1, so the rows must come already sorted.
// Columnas and Cifras each follow the rank column and must keep the same cells in the same order,
// or the figures would stand under the wrong heads.
void EscribirTSV(FicheroProvisional& fichero, const Resumen& r, TablaInforme& tabla,
                 const std::vector<FilaInforme>& filas) {
    EscritorTSV t(fichero.Salida());
    t.Comentario("trvx report: " + r.analisis);
    t.Comentario(r.estado);
    t.Comentario(r.estudios);
    t.Comentario(r.pruebas);
    t.Comentario("threshold per study: " + r.umbral);
    for (const std::string& l : r.significacion) t.Comentario(l);
    t.Comentario(
        "report-variants.tsv: the variables behind these rows; a variable with many partners and a large "
        "marginal Z2 is a single-variable effect, not an interaction");
    t.Comentario(r.resultados);
    t.Texto("rank");
    tabla.Columnas(t);
    t.FinFila();
    std::int64_t rango = 0;
    for (const FilaInforme& f : filas) {
        t.Entero(++rango);
        tabla.Cifras(t, f);
        t.FinFila();
    }
}

// Fills the frame that DibujarInforme reads: title, subtitles, threshold and the switches for the
// legends. `perm` may be null, and then the family-wise level stays unset.
void EscribirSVG(FicheroProvisional& fichero, const CorridaInforme& c, const Estadistico& e, const Resumen& r,
                 const TablaInforme& tabla, const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo,
                 const MaximosPermutados* perm) {
    MarcoFigura m;
    m.titulo = "trvx: " + r.analisis;
    // The escapes are UTF-8 bytes of signs. A hex digit directly after one would be read as part
    // of it, so a space or another escape must follow.
    m.subtitulos = {r.estudios, r.pruebas + " \xC2\xB7 " + r.resultados};
    m.nombreEstadistico = e.nombre;
    m.umbral = e.valorUmbral;
    const std::string u = G(e.valorUmbral);
    // The threshold is a square, so its root is the Z that the p-value takes: 3.84 gives Z = 1.96
    // and p = 0.05. The text for the ratio leaves p out.
    const std::string p = " (p = " + Breve(ValorPBilateral(std::sqrt(e.valorUmbral))) + ")";
    const std::string criterio = c.analisis == AnalisisInforme::kCocienteChi ? "ratio \xE2\x89\xA5 " + u
                                 : c.analisis == AnalisisInforme::kModelos  ? "chi-square \xE2\x89\xA5 " + u + p
                                                                            : "Z\xC2\xB2 \xE2\x89\xA5 " + u + p;
    m.textoUmbral = "threshold: " + criterio;
    m.subtitulos.push_back("threshold in every study: " + criterio +
                           (r.bonferroni.empty() ? "" : "; " + r.bonferroni));
    m.conFiltro = c.Filtro() && c.analisis != AnalisisInforme::kCocienteChi;
    m.conDireccion = ConDireccion(c);
    // Set as soon as one row was left out, but DibujarInforme shows it only when `filas` is empty,
    // which is when its wording holds.
    if (r.omitidas > 0) m.sinFilas = "the options left out every row (" + Plural(r.omitidas, "row", "rows") + ")";
    if (perm) {
        m.subtitulos.push_back(perm->Linea());
        // Without a 5% level the permutation line still stands among the subtitles, but the
        // picture gets no level line and no ringed rows.
        if (const auto x = perm->Nivel5()) {
            m.nivelFamilia = *x;
            m.textoFamilia = "family-wise 5%: Z\xC2\xB2 \xE2\x89\xA5 " + G(*x);
            m.destacada = [perm](const FilaInforme& f) { return perm->Familiar5(f.clave); };
        }
    }
    const MapaGenoma mapa(catalogo, c.p.lngNumVariables);
    fichero.Salida().Texto(
        DibujarInforme(m, filas, c.K, mapa, [&](const FilaInforme& f) { return tabla.Etiqueta(f); }));
}

// report-variants.tsv: its comments, header row and rows.
void EscribirVariantes(FicheroSalida& f, const VariablesInforme& variables, const std::string& analisis) {
    // Header and cells come from separate calls, so Cabecera and Campos must agree on the number
    // and order of the columns.
    EscritorTSV t(f);
    for (const std::string& l : variables.Comentarios(analisis)) t.Comentario(l);
    for (const std::string& n : variables.Cabecera()) t.Texto(n);
    t.FinFila();
    for (std::size_t i = 0; i < variables.Filas(); ++i) {
        for (const std::string& campo : variables.Campos(i)) t.Texto(campo);
        t.FinFila();
    }
}

}  // namespace

// Fills the lines that follow from the parameters and the counts. It leaves estado, significacion
// and omitidas at their defaults, so the caller has to set them before the files are written.
Resumen Resumir(const CorridaInforme& c, const Estadistico& e, const TablaInforme& tabla,
                const TamanosEstudios& tamanos, std::uint64_t vistas, std::size_t filas,
                std::optional<std::int64_t> top, std::int64_t sel, const PruebasRealizadas& pr) {
    const ParametrosEntrada& p = c.p;
    Resumen r;
    r.analisis = DescribirAnalisis(c);
    r.estudios = Plural(static_cast<std::uint64_t>(p.intNumEstudios), "study", "studies") + "; ";
    // The short wording needs equal cases and equal controls across the studies; if either
    // differs, both take the longer wording.
    if (TodosIguales(tamanos.casos) && TodosIguales(tamanos.controles))
        r.estudios += "per study " + TextoPorEstudio(tamanos.casos) + " cases, " + TextoPorEstudio(tamanos.controles) +
                      " controls";
    else
        r.estudios += "cases " + TextoPorEstudio(tamanos.casos) + "; controls " + TextoPorEstudio(tamanos.controles);
    if (c.analisis != AnalisisInforme::kCocienteChi && c.analisis != AnalisisInforme::kModelos)
        r.estudios += "; correction " + G(p.dblCorreccion);
    if (c.Filtro() && c.analisis != AnalisisInforme::kCocienteChi)
        r.estudios += "; noise filter on, " +
                      (TodosIguales(tamanos.filtro) ? TextoPorEstudio(tamanos.filtro) + " filter controls per study"
                                                    : "filter controls " + TextoPorEstudio(tamanos.filtro));
    switch (c.analisis) {
        case AnalisisInforme::kCocienteChi:
            r.pruebas = Cuenta(pr.pruebas) + " pairs tested";
            break;
        case AnalisisInforme::kModelos:
            r.pruebas = Cuenta(pr.combinaciones) + " pairs, " + Cuenta(pr.pruebas) + " pair-model tests";
            break;
        default:
            r.pruebas = Cuenta(pr.combinaciones) + (c.K == 1 ? " variables, " : " combinations, ") +
                        Cuenta(pr.pruebas) + " genotype groups tested";
    }
    if (c.analisis == AnalisisInforme::kCondicional)
        r.pruebas += " (" + std::to_string(sel) +
                     " variables selected on their own at Z2 >= " + G(p.dblUmbralZ2Monogenico) + ")";
    r.umbral = e.umbral;
    // The test on pr.pruebas keeps the division from meeting zero. With 1000000 tests the level is
    // 0.05 / 1000000 = 5e-08. When the block is skipped, bonferroni stays empty and EscribirSVG
    // drops its part of the subtitle.
    if (c.analisis != AnalisisInforme::kCocienteChi && pr.pruebas > 0) {
        r.umbral += "; 0.05 / " + Cuenta(pr.pruebas) + " tests = " + G(0.05 / pr.pruebas);
        r.bonferroni = "0.05 / " + Cuenta(pr.pruebas) + " tests = " + Breve(0.05 / pr.pruebas);
    }
    const bool grupos = c.analisis == AnalisisInforme::kCombinaciones || c.analisis == AnalisisInforme::kCondicional;
    r.resultados = Plural(tabla.Registros(), "result record", "result records") +
                   (grupos ? ", " + Plural(vistas, "result group", "result groups") : std::string()) + "; rows: " +
                   (top ? "the " + std::to_string(filas) + " strongest (--top " + std::to_string(*top) + ")"
                        : "all " + std::to_string(filas));
    return r;
}

std::vector<std::string> LineasSignificacion(const CorridaInforme& c, const PruebasRealizadas& pr,
                                             const MaximosPermutados* perm, std::optional<double> distanciaKb,
                                             bool mismaDireccion, const FiltrosInforme& filtros) {
    std::vector<std::string> r;
    // These lines describe the columns and compute nothing, so they must be kept in step with the
    // code that fills them. For example, two studies with a weakest Z2 of 3.84 give p = 0.05 and
    // p_joint = 0.05^2 = 0.0025; with 100 groups tested p_bonferroni is 0.25.
    if (ConDireccion(c)) {
        const std::string S = std::to_string(c.p.intNumEstudios);
        r.push_back("p_joint = p(min_Z2)^" + S + ", p(x) = erfc(sqrt(x/2)): the chance that every one of the " + S +
                    (c.p.intNumEstudios == 1 ? " study" : " studies") +
                    " reaches the row's weakest Z2 when nothing is associated; p_bonferroni = min(1, p_joint x " +
                    Cuenta(pr.pruebas) + " genotype groups tested)");
        r.push_back("direction: same when the Z of every study has one sign, else opposite (a Z of 0 or nan has none)");
    }
    // With 999 permutations of which 4 reach the row's min_Z2, p_fwer is (1 + 4) / 1000 = 0.005.
    // The added 1 keeps it above zero even when none does.
    if (perm) {
        r.push_back(perm->Linea());
        r.push_back("p_fwer = (1 + the permutations whose max_min_Z2 >= the row's min_Z2) / (" +
                    std::to_string(perm->N()) + " + 1)");
    }
    // Depends on the option being given, not on its effect, so a count of 0 rows is stated too.
    if (distanciaKb)
        r.push_back("--gap " + G(*distanciaKb) + " kb: " + Plural(filtros.PorDistancia(), "row", "rows") +
                    " left out, with two variables on one chromosome less than " + G(*distanciaKb) + " kb apart");
    if (mismaDireccion)
        r.push_back("--direction same: " + Plural(filtros.PorDireccion(), "row", "rows") +
                    " left out, whose effects do not point the same way in every study");
    return r;
}

void EscribirFicherosInforme(const CorridaInforme& c, const Estadistico& e, const Resumen& r, TablaInforme& tabla,
              const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo,
              const VariablesInforme& variables, const MaximosPermutados* perm,
              std::optional<AjustePagina> ajuste, const std::vector<std::string>& veredicto) {
    FicheroProvisional tsv(c.dir + "report.tsv"), svg(c.dir + "report.svg"),
        tsvVariables(c.dir + "report-variants.tsv"), html(c.dir + "report.html");
    EscribirTSV(tsv, r, tabla, filas);
    EscribirSVG(svg, c, e, r, tabla, filas, catalogo, perm);
    EscribirVariantes(tsvVariables.Salida(), variables, r.analisis);
    // The three must be closed before LeerContenidoPagina opens them by path, or output still held
    // in a buffer would be missing from the page.
    tsv.Salida().Cerrar();
    svg.Salida().Cerrar();
    tsvVariables.Salida().Cerrar();
    // The page is drawn from the files just written.
    ContenidoPagina pagina = LeerContenidoPagina(c.dir, tsv.Salida().Ruta(), filas.size(), svg.Salida().Ruta(),
                                                 VariantesPagina{tsvVariables.Salida().Ruta(), variables.Filas()});
    pagina.ajuste = std::move(ajuste);
    pagina.veredicto = veredicto;
    EscribirPaginaInforme(html.Salida(), pagina);
    html.Salida().Cerrar();
    tsv.Confirmar();
    svg.Confirmar();
    tsvVariables.Confirmar();
    html.Confirmar();
}

}  // namespace trvx
