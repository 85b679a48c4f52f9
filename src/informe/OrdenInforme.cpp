/*
 * Runs the report command from its arguments to the written files. Misuse and unsuitable runs are
 * refused first; then the study files, names and permutations are loaded, and the result rows are
 * read through the filters into a ranking. The ranked rows feed the partner test, whose figures go
 * back into the table, and then the summary, the variables and the page. Many of these objects are
 * passed on by pointer or reference, with null for a part that is absent, so they are kept as
 * locals of one function until the files are written.
 */
#include "informe/OrdenInforme.h"

#include <cstdio>
#include <optional>

#include "control/ErrorFatal.h"
#include "control/LineaOrdenes.h"
#include "informe/cifras/FiltrosInforme.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/PruebaCompaneros.h"
#include "informe/cifras/TablaInforme.h"
#include "informe/cifras/VariablesInforme.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/EstadoCorrida.h"
#include "informe/corrida/TamanosEstudios.h"
#include "informe/escritura/ColaInforme.h"
#include "informe/escritura/FicherosInforme.h"
#include "informe/escritura/PaginaInforme.h"

namespace trvx {

namespace {

// Shown by --help and attached to the usage errors raised here. The option names must agree with
// the table given to AnalizarArgumentos, and the limits stated for --top and --gap with the tests
// in LeerOpciones; nothing ties them together but this text.
const char* const kUso =
    "usage: trvx report [DIR] [--top N]\n"
    "                   [--gap KB] [--direction same] [--unfinished]\n"
    "                   [--partners N [--seed S] [--max-workers M]\n"
    "                    [--partners-members M] [--additive-rows R]]\n"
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
    "  --partners N the partner test (hard combination scan of 2 to 5 variables) of the\n"
    "               family-wise significant rows, strongest first: N >= 19 relabellings\n"
    "               of cases and controls within each joint genotype of each member of\n"
    "               the rows (K - 1 of a row's K variables; for pairs, each variable);\n"
    "               writes or completes DIR/partners.tsv, and the rows get p_given_1 to\n"
    "               p_given_K and beyond, pairs also p_add (without the option, from\n"
    "               DIR/partners.tsv and DIR/additive.tsv when present)\n"
    "  --seed S     the seed of those relabellings (default 1)\n"
    "  --max-workers M\n"
    "               at most M threads for them (default: the processors this process may\n"
    "               run on)\n"
    "  --partners-members M\n"
    "               at most M distinct members swept (default 5,000 for pairs, and\n"
    "               5,000 / 3^(K - 2) for K variables: 1,666, 555, 185, as a member of\n"
    "               K - 1 variables costs 3^(K - 2) single ones); rows whose members\n"
    "               would pass it get no figures\n"
    "  --additive-rows R\n"
    "               pairs: p_add for at most the R strongest rows beyond either variant\n"
    "               (default 1,000)\n"
    "  --help       this text\n"
    "\n"
    "With DIR/permutations.tsv (or all the part files of a split run) from\n"
    "`trvx --permutations N`, every row gets its family-wise p-value p_fwer; with 50\n"
    "or more of them, also p_fwer_ev from an extreme-value fit of their maxima, which\n"
    "reaches below 1/(N+1), with the fit's check and its levels as '#' lines.\n"
    "The run records in the output directory (trvx-run.log, or one per part) must say\n"
    "that the run finished and read the inputs there now.\n";

// The run's variables.tsv when anything stands under that name (a link
// that leads nowhere, a directory or a pipe is an error naming it); without
// it the numbers stand for themselves.
CatalogoVariables LeerCatalogo(const CorridaInforme& c) {
    // The name is appended directly, so `c.dir` has to end in a separator or be empty. The same
    // holds for the other paths built from it below.
    const std::string ruta = c.dir + "variables.tsv";
    return PresenteEnCorrida(ruta) ? CatalogoVariables(ruta, c.p.lngNumVariables) : CatalogoVariables();
}

// The optionals keep an option not given apart from one given with a value: without `top` all rows
// are kept, and without `distanciaKb` the distance used is 0.
struct OpcionesInforme {
    std::optional<std::int64_t> top;
    std::optional<double> distanciaKb;  // --gap
    bool mismaDireccion = false;        // --direction same
    bool inacabada = false;             // --unfinished
    OpcionesCompaneros companeros;      // --partners, --seed, --max-workers
};

// Turns the parsed words into checked values. What can be judged without knowing the run is
// refused here as misuse; whether an option suits the kind of analysis is tested later, once the
// run's parameters are loaded.
OpcionesInforme LeerOpciones(const ArgumentosOrden& a) {
    OpcionesInforme o;
    o.top = a.Entero("top");
    if (o.top && *o.top < 1) throw ErrorUso("--top takes a number of rows of at least 1", kUso);
    o.distanciaKb = a.Real("gap");
    // 0 is accepted and means the same as no distance filter; it does not call for variables.tsv
    // either.
    if (o.distanciaKb && *o.distanciaKb < 0) throw ErrorUso("--gap takes a distance in kb of at least 0", kUso);
    if (const auto d = a.Valor("direction")) {
        if (*d != "same") throw ErrorUso("--direction takes \"same\", not \"" + *d + "\"", kUso);
        o.mismaDireccion = true;
    }
    o.inacabada = a.Tiene("unfinished");
    o.companeros = LeerOpcionesCompaneros(a, kUso);
    return o;
}

}  // namespace

// The order matters: cheap refusals come before the loading, the ranking before the partner test,
// and the lines of the summary after the figures they quote. Returns 0; failures leave as
// exceptions.
int OrdenInforme(const std::vector<std::string>& args) {
    // The flag beside each name tells whether the option takes a value. The parser accepts no name
    // outside this table, so a new option needs an entry here as well as its reading in
    // LeerOpciones.
    const ArgumentosOrden a = AnalizarArgumentos(
        args, {{"top", true},
               {"gap", true},
               {"direction", true},
               {"unfinished", false},
               {"partners", true},
               {"seed", true},
               {"max-workers", true},
               {"partners-members", true},
               {"additive-rows", true},
               {"help", false}}, 1, kUso);
    // Answered before LeerOpciones, so an out-of-range value such as --top 0 beside --help does
    // not stop the text from being shown.
    if (a.Tiene("help")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    const OpcionesInforme o = LeerOpciones(a);
    CorridaInforme c = CargarCorridaInforme(a.Posicionales().empty() ? "." : a.Posicionales()[0]);
    // These two tests need the kind of analysis, hence the run's parameters, but none of its study
    // or result files, so they are made before the costly loading.
    if (o.mismaDireccion && !ConDireccion(c))
        throw ErrorFatal("", "--direction: the rows of a " + DescribirAnalisis(c) + " have no effect direction");
    if (o.companeros.permutaciones > 0 && !ConCompaneros(c))
        throw ErrorFatal("", "--partners: the partner test is made for the hard kind of the combination scan of "
                             "2 to 5 variables (K = 2 to 5); this run is a " + DescribirAnalisis(c));
    // Refused before anything is loaded: results still being written, left
    // by a run that did not finish, or made from other inputs.
    const EstadoCorrida estado = ComprobarEstadoCorrida(c, o.inacabada);
    // Stored in `c` before the result files are read, so that the steps below, which all take `c`,
    // know which parts are pending and that missing ones may count as empty. Without --unfinished
    // an incomplete run is refused above.
    c.omitidos = estado.pendientes;
    c.faltantesVacios = estado.inacabada;

    // The figures need the cases and controls only; the filter's verdicts
    // are read from its files. The study files are loaded first: holding
    // every variable of line 1, they show that count to be real before
    // anything else is sized by it.
    Configuracion sinFiltro = c.cfg;
    // Changed in a copy: `c.cfg` keeps the run's real filter setting for the steps that still need
    // it.
    sinFiltro.intFiltroRuidos = 0;
    const AlmacenGenotipos tablas = CargarTablas(c.p, sinFiltro, "", false);
    const CatalogoVariables catalogo = LeerCatalogo(c);
    // Stops an active distance filter when there are no positions to measure with, rather than
    // letting it pass rows unchecked.
    if (o.distanciaKb && *o.distanciaKb > 0 && !catalogo.ConNombres())
        throw ErrorFatal("", "--gap needs the positions of the variables, from " + c.dir +
                                 "variables.tsv, which is not there");
    // Three cases follow from here: no permutations, with `perm` and `cola` empty; permutations
    // whose maxima gave no fit, with `cola` set but `ajuste` null; and a usable fit, with all
    // three set. `ajuste` points into `cola`, which must therefore not be reset or replaced
    // afterwards.
    const std::optional<MaximosPermutados> perm = CargarPermutaciones(c);
    std::optional<AjusteCola> cola;
    if (perm) cola.emplace(*perm);
    const AjusteCola* ajuste = cola && cola->Ajustado() ? &*cola : nullptr;
    const std::int64_t sel = LeerSeleccionadas(c);
    const PruebasRealizadas pr = ContarPruebas(c, sel);
    const std::unique_ptr<TablaInforme> tabla = CrearTablaInforme(c, catalogo, tablas);
    // Set before the rows are read. The partner figures are not known yet, as they depend on the
    // ranking; they are added by a second call further down.
    tabla->FijarSignificacion({pr.pruebas, perm ? &*perm : nullptr, ajuste});
    FiltrosInforme filtros(catalogo, c.p.lngNumVariables, c.K, o.distanciaKb.value_or(0), o.mismaDireccion);
    // The ranking is given the filters, so --top counts among the rows they keep: with --top 10
    // and the 3 strongest rows filtered out, ranks 4 to 13 remain. It holds a pointer to
    // `filtros`, which also keeps the counts of rows left out.
    Clasificacion clasificacion(o.top ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*o.top)) : std::nullopt,
                                &filtros);
    // Fills the ranking and, through it, the counts in `filtros`. Vistas(), Ordenadas() and those
    // counts are of use only after this call.
    tabla->Leer(clasificacion);
    const std::uint64_t vistas = clasificacion.Vistas();
    const std::vector<FilaInforme> filas = clasificacion.Ordenadas();
    std::optional<ParteCompaneros> companeros;
    // Entered for each run of a suitable kind, even without --partners, since figures of an
    // earlier test may be on file. If no figures result, the table keeps the significance set
    // above.
    if (ConCompaneros(c)) {
        companeros = PruebaCompaneros(c, tablas, filas, perm ? &*perm : nullptr, pr, o.companeros, *tabla, catalogo);
        if (companeros->figuras) {
            // Built anew with the same three members as before, so that nothing is lost when it
            // takes the place of the first, and with the partner figures added. Its pointers lead
            // into `companeros`, which stays unchanged from here on.
            SignificacionInforme s{pr.pruebas, perm ? &*perm : nullptr, ajuste};
            s.companeros = &*companeros->figuras;
            if (companeros->aditivo) s.aditivo = &*companeros->aditivo;
            tabla->FijarSignificacion(s);
        }
    }

    const Estadistico e = EstadisticoDe(c);
    // An imported run tells the studies' own sizes; its study files are padded to the largest.
    const std::string rutaIndividuos = c.dir + "individuals.tsv";
    const TamanosEstudios tamanos = PresenteEnCorrida(rutaIndividuos)
                                        ? LeerTamanosEstudios(rutaIndividuos, c.p)
                                        : TamanosDeFicheros(c.p);
    // Takes both the rows seen and the rows kept, so the summary can tell how many there were
    // before filters and --top.
    Resumen r = Resumir(c, e, *tabla, tamanos, vistas, filas.size(), o.top, sel, pr);
    r.estado = estado.linea;
    // Assigns the whole list, so it must come before the lines for the tail, the partners and the
    // additive test, which are added to it.
    r.significacion = LineasSignificacion(c, pr, perm ? &*perm : nullptr, o.distanciaKb, o.mismaDireccion, filtros);
    // Tests `cola`, not `ajuste`: with permutations present the lines are inserted even when no
    // fit could be used.
    if (cola) InsertarLineasCola(r.significacion, *cola, filas, c.p.intNumEstudios, pr.pruebas);
    // The p-value named in these lines is the family-wise one when there are permutations, and the
    // Bonferroni one otherwise.
    if (companeros && companeros->figuras)
        for (std::string& l : LineasCompaneros(*companeros->figuras, companeros->seleccion,
                                               perm ? "p_fwer" : "p_bonferroni", c.dir))
            r.significacion.push_back(std::move(l));
    if (companeros && companeros->aditivo)
        for (std::string& l : LineasAditivo(*companeros->aditivo, companeros->seleccionAditivo,
                                            o.companeros.filasAditivo, c.dir))
            r.significacion.push_back(std::move(l));
    // Must follow the reading of the rows, when both counts are complete.
    r.omitidas = filtros.PorDistancia() + filtros.PorDireccion();
    // Given the ranked rows, so it covers the variables of the report and not those of the whole
    // run. The lambda refers to `tabla`, which lets both write figures in the same form.
    VariablesInforme variables(c, catalogo, tablas, filas, e.columna,
                               [&](double v) { return tabla->TextoEstadistico(v); });
    if (companeros && companeros->figuras) variables.FijarCompaneros(&*companeros->figuras);
    std::optional<AjustePagina> pagina;
    // The page gets its part on the tail only with a usable fit; otherwise `pagina` stays empty.
    if (ajuste)
        pagina = PaginaCola(*ajuste, filas, c.p.intNumEstudios, pr.pruebas,
                            [&](const FilaInforme& f) { return tabla->Etiqueta(f); });
    // The last step that writes files, so an error in the steps above leaves the report files of
    // an earlier call as they were. `pagina` is moved from and must not be used after it; without
    // a partner test the verdicts are an empty list.
    EscribirFicherosInforme(c, e, r, *tabla, filas, catalogo, variables, perm ? &*perm : nullptr, std::move(pagina),
             companeros ? companeros->veredicto : std::vector<std::string>());
    std::printf("report of %s: %s\n%s\n%sreport.tsv and %sreport.svg written\n", c.dir.c_str(), r.analisis.c_str(),
                r.resultados.c_str(), c.dir.c_str(), c.dir.c_str());
    std::printf("%sreport-variants.tsv and %sreport.html written\n", c.dir.c_str(), c.dir.c_str());
    return 0;
}

}  // namespace trvx
