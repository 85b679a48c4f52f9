#include "informe/OrdenInforme.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/LineaOrdenes.h"
#include "informe/CatalogoVariables.h"
#include "informe/CorridaInforme.h"
#include "informe/FigurasInforme.h"
#include "informe/LectorResultados.h"
#include "informe/MapaGenoma.h"
#include "informe/TablaInforme.h"
#include "informe/TamanosEstudios.h"
#include "posthoc/TokensLinea.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

const char* const kUso =
    "usage: trvx report [DIR] [--top N]\n"
    "\n"
    "Ranks the results of the finished run in DIR (default: the working directory),\n"
    "names them and draws them. Reads DIR/DatosEntrada.txt (relative paths in it are\n"
    "taken from DIR), DIR/variables.tsv when present, the study files and the result\n"
    "files of the analysis the parameters name. Writes into DIR:\n"
    "  report.tsv   settings and tests as '#' lines, then one row per result group with\n"
    "               the figures of every study, strongest (weakest study) first\n"
    "  report.svg   the picture: Manhattan plot for single variables, position map for\n"
    "               pairs, ranked bars for three or more variables\n"
    "\n"
    "options:\n"
    "  --top N      keep only the N strongest rows (default: all)\n"
    "  --help       this text\n";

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

struct Resumen {
    std::string analisis, estudios, pruebas, umbral, resultados;
    std::string bonferroni;  // "0.05 / N tests = x", short, for the picture; empty when not stated
};

// "1 study", "2 studies".
std::string Plural(std::uint64_t n, const char* uno, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

Resumen Resumir(const CorridaInforme& c, const Estadistico& e, const TablaInforme& tabla,
                const TamanosEstudios& tamanos, std::uint64_t vistas, std::size_t filas,
                std::optional<std::int64_t> top) {
    const ParametrosEntrada& p = c.p;
    const std::int64_t sel = LeerSeleccionadas(c);
    const PruebasRealizadas pr = ContarPruebas(c, sel);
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
    t.Comentario(r.estudios);
    t.Comentario(r.pruebas);
    t.Comentario("threshold per study: " + r.umbral);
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
                 const TablaInforme& tabla, const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo) {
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

}  // namespace

int OrdenInforme(const std::vector<std::string>& args) {
    const ArgumentosOrden a = AnalizarArgumentos(args, {{"top", true}, {"help", false}}, 1, kUso);
    if (a.Tiene("help")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    const std::optional<std::int64_t> top = a.Entero("top");
    if (top && *top < 1) throw ErrorUso("--top takes a number of rows of at least 1", kUso);
    const CorridaInforme c = CargarCorridaInforme(a.Posicionales().empty() ? "." : a.Posicionales()[0]);

    // The figures need the cases and controls only; the filter's verdicts
    // are read from its files. The study files are loaded first: holding
    // every variable of line 1, they show that count to be real before
    // anything else is sized by it.
    Configuracion sinFiltro = c.cfg;
    sinFiltro.intFiltroRuidos = 0;
    const AlmacenGenotipos tablas = CargarTablas(c.p, sinFiltro, "", false);
    const CatalogoVariables catalogo = LeerCatalogo(c);
    const std::unique_ptr<TablaInforme> tabla = CrearTablaInforme(c, catalogo, tablas);
    Clasificacion clasificacion(top ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*top)) : std::nullopt);
    tabla->Leer(clasificacion);
    const std::uint64_t vistas = clasificacion.Vistas();
    const std::vector<FilaInforme> filas = clasificacion.Ordenadas();

    const Estadistico e = EstadisticoDe(c);
    // An imported run tells the studies' own sizes; its study files are padded to the largest.
    const std::string rutaIndividuos = c.dir + "individuals.tsv";
    const TamanosEstudios tamanos = PresenteEnCorrida(rutaIndividuos)
                                        ? LeerTamanosEstudios(rutaIndividuos, c.p)
                                        : TamanosDeFicheros(c.p);
    const Resumen r = Resumir(c, e, *tabla, tamanos, vistas, filas.size(), top);
    // Both files are renamed into place only once both are complete.
    FicheroProvisional tsv(c.dir + "report.tsv"), svg(c.dir + "report.svg");
    EscribirTSV(tsv, r, *tabla, filas);
    EscribirSVG(svg, c, e, r, *tabla, filas, catalogo);
    // A write error in either keeps both from their names.
    tsv.Salida().Cerrar();
    svg.Salida().Cerrar();
    tsv.Confirmar();
    svg.Confirmar();
    std::printf("report of %s: %s\n%s\n%sreport.tsv and %sreport.svg written\n", c.dir.c_str(), r.analisis.c_str(),
                r.resultados.c_str(), c.dir.c_str(), c.dir.c_str());
    return 0;
}

}  // namespace trvx
