#include "informe/OrdenInforme.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/LineaOrdenes.h"
#include "informe/cifras/FiltrosInforme.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/PruebaCompaneros.h"
#include "informe/cifras/TablaInforme.h"
#include "informe/cifras/VariablesInforme.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/EstadoCorrida.h"
#include "informe/corrida/LectorResultados.h"
#include "informe/corrida/TamanosEstudios.h"
#include "informe/escritura/ColaInforme.h"
#include "informe/escritura/FigurasInforme.h"
#include "informe/escritura/MapaGenoma.h"
#include "informe/escritura/PaginaInforme.h"
#include "posthoc/TokensLinea.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

const char* const kUso =
    "usage: trvx report [DIR] [--top N]\n"
    "                   [--gap KB] [--direction same] [--unfinished]\n"
    "                   [--partners N [--seed S] [--max-workers M]]\n"
    "\n"
    "Ranks the results of the finished run in DIR (default: the working directory),\n"
    "names them and draws them. Reads DIR/DatosEntrada.txt (relative paths in it are\n"
    "taken from DIR), DIR/variables.tsv when present, the study files and the result\n"
    "files of the analysis the parameters name. Writes into DIR:\n"
    "  report.tsv   settings and tests as '#' lines, then one row per result group with\n"
    "               the figures of every study, strongest (weakest study) first\n"
    "  report.svg   the picture: Manhattan plot for single variables, position map for\n"
    "               pairs, ranked bars for three or more variables\n"
    "  report-variants.tsv  one row per variable in those rows: rows, partners, best\n"
    "               figure and its own single-variable Z2 in every study\n"
    "  report.html  one page for the browser: the summary, the picture, the\n"
    "               strongest 1,000 rows (sortable) and the top 50 variables\n"
    "\n"
    "options:\n"
    "  --top N      keep only the N strongest rows (default: all), of those that the\n"
    "               options below keep\n"
    "  --gap KB     leave out rows with two variables on one chromosome less than KB\n"
    "               kilobases apart (positions from DIR/variables.tsv; default 0, none)\n"
    "  --direction same\n"
    "               keep only the rows whose effects point the same way in every study\n"
    "  --unfinished report a stopped, killed or partial run all the same, saying what\n"
    "               is missing (a run still running, or one of other inputs, is not)\n"
    "  --partners N the partner test (hard pair scan only) of the family-wise significant\n"
    "               rows, the 1,000 strongest at most: N >= 19 relabellings of cases and\n"
    "               controls within each genotype of each of their variables; writes or\n"
    "               completes DIR/partners.tsv, and the rows get p_given_1, p_given_2 and\n"
    "               beyond (without the option, from DIR/partners.tsv when present)\n"
    "  --seed S     the seed of those relabellings (default 1)\n"
    "  --max-workers M\n"
    "               at most M threads for them (default: the processors this process may\n"
    "               run on)\n"
    "  --help       this text\n"
    "\n"
    "With DIR/permutations.tsv (or all the part files of a split run) from\n"
    "`trvx --permutations N`, every row gets its family-wise p-value p_fwer; with 50\n"
    "or more of them, also p_fwer_ev from an extreme-value fit of their maxima, which\n"
    "reaches below 1/(N+1), with the fit's check and its levels as '#' lines.\n"
    "The run records in the output directory (trvx-run.log, or one per part) must say\n"
    "that the run finished and read the inputs there now.\n";

std::string G(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

// Whole counts as integers while doubles hold them exactly.
// Three significant digits, for the picture.
std::string Breve(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

std::string Cuenta(double v) {
    if (v >= 0 && v < 9007199254740992.0) return std::to_string(static_cast<std::int64_t>(v));
    return G(v);
}

// Rows of these analyses have a direction and the significance columns.
bool ConDireccion(const CorridaInforme& c) {
    return c.analisis == AnalisisInforme::kCombinaciones || c.analisis == AnalisisInforme::kCondicional;
}

struct Resumen {
    std::string estado;  // the run's state, from its records
    std::string analisis, estudios, pruebas, umbral, resultados;
    std::vector<std::string> significacion;  // lines between the threshold and the results
    std::uint64_t omitidas = 0;              // rows that --gap and --direction left out
    std::string bonferroni;  // "0.05 / N tests = x", short, for the picture; empty when not stated
};

// "1 study", "2 studies".
std::string Plural(std::uint64_t n, const char* uno, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

Resumen Resumir(const CorridaInforme& c, const Estadistico& e, const TablaInforme& tabla,
                const TamanosEstudios& tamanos, std::uint64_t vistas, std::size_t filas,
                std::optional<std::int64_t> top, std::int64_t sel, const PruebasRealizadas& pr) {
    const ParametrosEntrada& p = c.p;
    Resumen r;
    r.analisis = DescribirAnalisis(c);
    r.estudios = Plural(static_cast<std::uint64_t>(p.intNumEstudios), "study", "studies") + "; ";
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
    tabla.EscribirCabecera(t);
    t.FinFila();
    std::int64_t rango = 0;
    for (const FilaInforme& f : filas) {
        t.Entero(++rango);
        tabla.EscribirFila(t, f);
        t.FinFila();
    }
}

void EscribirSVG(FicheroProvisional& fichero, const CorridaInforme& c, const Estadistico& e, const Resumen& r,
                 const TablaInforme& tabla, const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo,
                 const MaximosPermutados* perm) {
    MarcoFigura m;
    m.titulo = "trvx: " + r.analisis;
    m.subtitulos = {r.estudios, r.pruebas + " \xC2\xB7 " + r.resultados};
    m.nombreEstadistico = e.nombre;
    m.umbral = e.valorUmbral;
    const std::string u = G(e.valorUmbral);
    const std::string p = " (p = " + Breve(ValorPBilateral(std::sqrt(e.valorUmbral))) + ")";
    const std::string criterio = c.analisis == AnalisisInforme::kCocienteChi ? "ratio \xE2\x89\xA5 " + u
                                 : c.analisis == AnalisisInforme::kModelos  ? "chi-square \xE2\x89\xA5 " + u + p
                                                                            : "Z\xC2\xB2 \xE2\x89\xA5 " + u + p;
    m.textoUmbral = "threshold: " + criterio;
    m.subtitulos.push_back("threshold in every study: " + criterio +
                           (r.bonferroni.empty() ? "" : "; " + r.bonferroni));
    m.conFiltro = c.Filtro() && c.analisis != AnalisisInforme::kCocienteChi;
    m.conDireccion = ConDireccion(c);
    if (r.omitidas > 0) m.sinFilas = "the options left out every row (" + Plural(r.omitidas, "row", "rows") + ")";
    if (perm) {
        m.subtitulos.push_back(perm->Linea());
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

// The run's variables.tsv when anything stands under that name (a link
// that leads nowhere, a directory or a pipe is an error naming it); without
// it the numbers stand for themselves.
CatalogoVariables LeerCatalogo(const CorridaInforme& c) {
    const std::string ruta = c.dir + "variables.tsv";
    return PresenteEnCorrida(ruta) ? CatalogoVariables(ruta, c.p.lngNumVariables) : CatalogoVariables();
}

// The four files, renamed into place only once all are complete: a write
// error in any keeps all from their names.
void Escribir(const CorridaInforme& c, const Estadistico& e, const Resumen& r, TablaInforme& tabla,
              const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo,
              const VariablesInforme& variables, const MaximosPermutados* perm,
              std::optional<AjustePagina> ajuste, const std::vector<std::string>& veredicto) {
    FicheroProvisional tsv(c.dir + "report.tsv"), svg(c.dir + "report.svg"),
        tsvVariables(c.dir + "report-variants.tsv"), html(c.dir + "report.html");
    EscribirTSV(tsv, r, tabla, filas);
    EscribirSVG(svg, c, e, r, tabla, filas, catalogo, perm);
    variables.Escribir(tsvVariables.Salida(), r.analisis);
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

struct OpcionesInforme {
    std::optional<std::int64_t> top;
    std::optional<double> distanciaKb;  // --gap
    bool mismaDireccion = false;        // --direction same
    bool inacabada = false;             // --unfinished
    OpcionesCompaneros companeros;      // --partners, --seed, --max-workers
};

OpcionesInforme LeerOpciones(const ArgumentosOrden& a) {
    OpcionesInforme o;
    o.top = a.Entero("top");
    if (o.top && *o.top < 1) throw ErrorUso("--top takes a number of rows of at least 1", kUso);
    o.distanciaKb = a.Real("gap");
    if (o.distanciaKb && *o.distanciaKb < 0) throw ErrorUso("--gap takes a distance in kb of at least 0", kUso);
    if (const auto d = a.Valor("direction")) {
        if (*d != "same") throw ErrorUso("--direction takes \"same\", not \"" + *d + "\"", kUso);
        o.mismaDireccion = true;
    }
    o.inacabada = a.Tiene("unfinished");
    o.companeros = LeerOpcionesCompaneros(a, kUso);
    return o;
}

// The header lines on significance, direction and the rows left out.
std::vector<std::string> LineasSignificacion(const CorridaInforme& c, const PruebasRealizadas& pr,
                                             const std::optional<MaximosPermutados>& perm, const OpcionesInforme& o,
                                             const FiltrosInforme& filtros) {
    std::vector<std::string> r;
    if (ConDireccion(c)) {
        const std::string S = std::to_string(c.p.intNumEstudios);
        r.push_back("p_joint = p(min_Z2)^" + S + ", p(x) = erfc(sqrt(x/2)): the chance that every one of the " + S +
                    (c.p.intNumEstudios == 1 ? " study" : " studies") +
                    " reaches the row's weakest Z2 when nothing is associated; p_bonferroni = min(1, p_joint x " +
                    Cuenta(pr.pruebas) + " genotype groups tested)");
        r.push_back("direction: same when the Z of every study has one sign, else opposite (a Z of 0 or nan has none)");
    }
    if (perm) {
        r.push_back(perm->Linea());
        r.push_back("p_fwer = (1 + the permutations whose max_min_Z2 >= the row's min_Z2) / (" +
                    std::to_string(perm->N()) + " + 1)");
    }
    if (o.distanciaKb)
        r.push_back("--gap " + G(*o.distanciaKb) + " kb: " + Plural(filtros.PorDistancia(), "row", "rows") +
                    " left out, with two variables on one chromosome less than " + G(*o.distanciaKb) + " kb apart");
    if (o.mismaDireccion)
        r.push_back("--direction same: " + Plural(filtros.PorDireccion(), "row", "rows") +
                    " left out, whose effects do not point the same way in every study");
    return r;
}

}  // namespace

int OrdenInforme(const std::vector<std::string>& args) {
    const ArgumentosOrden a = AnalizarArgumentos(
        args, {{"top", true},
               {"gap", true},
               {"direction", true},
               {"unfinished", false},
               {"partners", true},
               {"seed", true},
               {"max-workers", true},
               {"help", false}}, 1, kUso);
    if (a.Tiene("help")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    const OpcionesInforme o = LeerOpciones(a);
    CorridaInforme c = CargarCorridaInforme(a.Posicionales().empty() ? "." : a.Posicionales()[0]);
    if (o.mismaDireccion && !ConDireccion(c))
        throw ErrorFatal("", "--direction: the rows of a " + DescribirAnalisis(c) + " have no effect direction");
    if (o.companeros.permutaciones > 0 && !ConCompaneros(c))
        throw ErrorFatal("", "--partners: the partner test is made for the hard kind of the combination scan of "
                             "pairs (K = 2); this run is a " + DescribirAnalisis(c));
    // Refused before anything is loaded: results still being written, left
    // by a run that did not finish, or made from other inputs.
    const EstadoCorrida estado = ComprobarEstadoCorrida(c, o.inacabada);
    c.omitidos = estado.pendientes;
    c.faltantesVacios = estado.inacabada;

    // The figures need the cases and controls only; the filter's verdicts
    // are read from its files. The study files are loaded first: holding
    // every variable of line 1, they show that count to be real before
    // anything else is sized by it.
    Configuracion sinFiltro = c.cfg;
    sinFiltro.intFiltroRuidos = 0;
    const AlmacenGenotipos tablas = CargarTablas(c.p, sinFiltro, "", false);
    const CatalogoVariables catalogo = LeerCatalogo(c);
    if (o.distanciaKb && *o.distanciaKb > 0 && !catalogo.ConNombres())
        throw ErrorFatal("", "--gap needs the positions of the variables, from " + c.dir +
                                 "variables.tsv, which is not there");
    const std::optional<MaximosPermutados> perm = CargarPermutaciones(c);
    std::optional<AjusteCola> cola;
    if (perm) cola.emplace(*perm);
    const AjusteCola* ajuste = cola && cola->Ajustado() ? &*cola : nullptr;
    const std::int64_t sel = LeerSeleccionadas(c);
    const PruebasRealizadas pr = ContarPruebas(c, sel);
    const std::unique_ptr<TablaInforme> tabla = CrearTablaInforme(c, catalogo, tablas);
    tabla->FijarSignificacion({pr.pruebas, perm ? &*perm : nullptr, ajuste});
    FiltrosInforme filtros(catalogo, c.p.lngNumVariables, c.K, o.distanciaKb.value_or(0), o.mismaDireccion);
    Clasificacion clasificacion(o.top ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*o.top)) : std::nullopt,
                                &filtros);
    tabla->Leer(clasificacion);
    const std::uint64_t vistas = clasificacion.Vistas();
    const std::vector<FilaInforme> filas = clasificacion.Ordenadas();
    std::optional<ParteCompaneros> companeros;
    if (ConCompaneros(c)) {
        companeros = PruebaCompaneros(c, tablas, filas, perm ? &*perm : nullptr, pr, o.companeros, *tabla, catalogo);
        if (companeros->figuras) {
            SignificacionInforme s{pr.pruebas, perm ? &*perm : nullptr, ajuste};
            s.companeros = &*companeros->figuras;
            tabla->FijarSignificacion(s);
        }
    }

    const Estadistico e = EstadisticoDe(c);
    // An imported run tells the studies' own sizes; its study files are padded to the largest.
    const std::string rutaIndividuos = c.dir + "individuals.tsv";
    const TamanosEstudios tamanos = PresenteEnCorrida(rutaIndividuos)
                                        ? LeerTamanosEstudios(rutaIndividuos, c.p)
                                        : TamanosDeFicheros(c.p);
    Resumen r = Resumir(c, e, *tabla, tamanos, vistas, filas.size(), o.top, sel, pr);
    r.estado = estado.linea;
    r.significacion = LineasSignificacion(c, pr, perm, o, filtros);
    if (cola) InsertarLineasCola(r.significacion, *cola, filas, c.p.intNumEstudios, pr.pruebas);
    if (companeros && companeros->figuras)
        for (std::string& l : LineasCompaneros(*companeros->figuras, companeros->seleccion,
                                               perm ? "p_fwer" : "p_bonferroni", c.dir))
            r.significacion.push_back(std::move(l));
    r.omitidas = filtros.PorDistancia() + filtros.PorDireccion();
    VariablesInforme variables(c, catalogo, tablas, filas, e.columna,
                               [&](double v) { return tabla->TextoEstadistico(v); });
    if (companeros && companeros->figuras) variables.FijarCompaneros(&*companeros->figuras);
    std::optional<AjustePagina> pagina;
    if (ajuste)
        pagina = PaginaCola(*ajuste, filas, c.p.intNumEstudios, pr.pruebas,
                            [&](const FilaInforme& f) { return tabla->Etiqueta(f); });
    Escribir(c, e, r, *tabla, filas, catalogo, variables, perm ? &*perm : nullptr, std::move(pagina),
             companeros ? companeros->veredicto : std::vector<std::string>());
    std::printf("report of %s: %s\n%s\n%sreport.tsv and %sreport.svg written\n", c.dir.c_str(), r.analisis.c_str(),
                r.resultados.c_str(), c.dir.c_str(), c.dir.c_str());
    std::printf("%sreport-variants.tsv and %sreport.html written\n", c.dir.c_str(), c.dir.c_str());
    return 0;
}

}  // namespace trvx
