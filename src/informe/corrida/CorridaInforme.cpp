/*
 * Works out from a run's parameter file which analysis it made, and from that how to describe it
 * and how many tests it did. CargarCorridaInforme comes first: it settles the analysis, K, the
 * variant flags and the resolved paths that the other functions read. For a conditional run
 * LeerSeleccionadas then counts the selected variables, and that count goes into ContarPruebas.
 * Runs that have nothing to report end in an ErrorFatal naming the parameter file.
 */
#include "informe/corrida/CorridaInforme.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "posthoc/TokensLinea.h"

namespace trvx {

namespace {

ParametrosEntrada LeerParametros(const std::string& ruta) {
    // Reading stays outside the try: only errors of interpretation get the path put in front of
    // them.
    const std::vector<std::string> lineas = LeerLineasParametros(ruta, "");
    try {
        return InterpretarParametros(lineas);
    } catch (const ErrorFatal& e) {
        throw ErrorFatal("", ruta + ": " + e.detalle());
    }
}

// Being noreturn, it lets the branches of CargarCorridaInforme that call it end there, so no run
// comes back with its analysis undecided.
[[noreturn]] void SinResultados(const std::string& ruta, const std::string& por_que) {
    throw ErrorFatal("", ruta + ": " + por_que + "; there are no results to report");
}

// Binomial coefficient as a real: the counts of tests exceed 64 bits only
// far beyond any data set, and the report prints them with six digits.
double Combinaciones(double n, int k) {
    if (k < 0 || n < k) return 0;
    double r = 1;
    // Multiplying before dividing keeps each step a whole number, itself a binomial coefficient:
    // for 5 over 3, r goes 5, 10, 10. Rounding removes what error remains once the products are
    // too large for a double to hold exactly.
    for (int i = 0; i < k; ++i) r = r * (n - i) / (i + 1);
    return std::round(r);
}

// Models the epistatic-model scan evaluates: line 20, none when it is
// negative (the scan's loop over the models then runs no time).
std::int32_t ModelosEvaluados(const CorridaInforme& c) { return std::max(c.p.intNumModelos, 0); }

// K must be from 1 to 5, as it indexes the table unchecked; CargarCorridaInforme sets no other
// value.
const char* NombreOrden(int K) {
    static const char* const kNombres[5] = {"single variables", "pairs", "triples", "groups of four", "groups of five"};
    return kNombres[K - 1];
}

}  // namespace

// True for the two analyses whose tests ContarPruebas counts by genotype group; the other two
// count pairs or pair-model tests.
bool ConDireccion(const CorridaInforme& c) {
    return c.analisis == AnalisisInforme::kCombinaciones || c.analisis == AnalisisInforme::kCondicional;
}

// The link itself is looked at, not its target, so a dangling symbolic link counts as present. So
// does a path whose status cannot be read for a reason other than absence.
bool PresenteEnCorrida(const std::string& ruta) {
    std::error_code ec;
    return std::filesystem::symlink_status(ruta, ec).type() != std::filesystem::file_type::not_found;
}

// `dir` must already end in "/", since the two are simply joined. An absolute path is returned
// unchanged and an empty one gives `dir` itself.
std::string RutaDesde(const std::string& dir, const std::string& ruta) {
    if (!ruta.empty() && ruta[0] == '/') return ruta;
    return dir + ruta;
}

CorridaInforme CargarCorridaInforme(const std::string& directorio) {
    CorridaInforme c;
    // An empty directory means the current one, and the closing "/" is ensured here because every
    // path below is made by joining.
    c.dir = directorio.empty() ? "./" : directorio;
    if (c.dir.back() != '/') c.dir += '/';
    const std::string ruta = c.dir + "DatosEntrada.txt";
    c.p = LeerParametros(ruta);
    c.cfg = ConfiguracionDe(c.p);
    // Relative paths in the parameters are taken from the run directory, not from where the report
    // is started.
    c.cfg.strRutaEntrada = RutaDesde(c.dir, c.cfg.strRutaEntrada);
    c.cfg.strRutaSalida = RutaDesde(c.dir, c.cfg.strRutaSalida);
    c.trabajadores = c.p.NumProcesos;
    const std::int32_t orden = c.p.intOrdenCombinacion;
    if (c.p.IntOrigenTRVX == 0) {
        if (c.p.intTipoProceso == 0 || c.p.intTipoProceso == 1) {
            // The order counts from zero, so 0 to 4 become K = 1 to 5, the range NombreOrden can
            // name.
            if (orden < 0 || orden > 4)
                SinResultados(ruta, "combination order " + std::to_string(orden) + " scans nothing");
            c.analisis = AnalisisInforme::kCombinaciones;
            c.K = orden + 1;
            c.difuso = c.p.intTipoProceso == 1;
            if (c.K == 1) c.trabajadores = 1;  // single variables are scanned by one worker
        } else if (c.p.intTipoProceso == 3) {
            if (orden != 1) SinResultados(ruta, "the chi-square ratio scan runs on pairs only (line 2 must be 1)");
            c.analisis = AnalisisInforme::kCocienteChi;
            c.K = 2;
        } else if (c.p.intTipoProceso == 4) {
            c.analisis = AnalisisInforme::kModelos;
            c.K = 2;
        } else {
            SinResultados(ruta, "scan kind " + std::to_string(c.p.intTipoProceso) + " runs no analysis");
        }
    } else if (c.p.IntOrigenTRVX == 1) {
        c.analisis = AnalisisInforme::kCondicional;
        c.simultaneo = c.p.intSimultaneo == 1;
        c.difuso = c.p.intTipoProceso == 1;
        if (c.simultaneo && (orden < 1 || orden > 4))
            SinResultados(ruta, "the simultaneous variant of order " + std::to_string(orden) + " evaluates nothing");
        // Only the simultaneous variant takes its size from the order: 1 to 4 give K = 2 to 5. The
        // conditional variant works on pairs whatever the order says, so the order is not checked
        // for it.
        c.K = c.simultaneo ? orden + 1 : 2;
    } else {
        SinResultados(ruta, "a post-hoc run (line 15) writes PosHoc.txt, which is its own report");
    }
    return c;
}

std::string DescribirAnalisis(const CorridaInforme& c) {
    // Built for every analysis before the switch, so K must be valid even for those whose text
    // does not use it.
    const std::string forma = std::string(NombreOrden(c.K)) + " (K = " + std::to_string(c.K) + ")";
    const std::string clase = c.difuso ? "fuzzy kind" : "hard kind";
    switch (c.analisis) {
        case AnalisisInforme::kCombinaciones:
            return "combination scan, " + clase + ", " + forma;
        case AnalisisInforme::kCondicional:
            return std::string("conditional analysis, ") + (c.simultaneo ? "simultaneous" : "conditional") +
                   " variant, " + clase + ", " + forma;
        case AnalisisInforme::kCocienteChi:
            return "chi-square ratio scan, pairs";
        case AnalisisInforme::kModelos:
            return "epistatic-model scan, pairs, " + std::to_string(ModelosEvaluados(c)) + " models";
    }
    return "";
}

// `seleccionadas` matters only for the conditional analysis; the others ignore it. The chi-square
// and model cases return at once because their tests are not split by genotype.
PruebasRealizadas ContarPruebas(const CorridaInforme& c, std::int64_t seleccionadas) {
    const double V = c.p.lngNumVariables;
    const double n = static_cast<double>(seleccionadas);
    PruebasRealizadas r;
    r.unidad = "genotype groups";
    switch (c.analisis) {
        case AnalisisInforme::kCombinaciones:
            r.combinaciones = Combinaciones(V, c.K);
            break;
        case AnalisisInforme::kCondicional:
            // Conditional variant: every pair holding at least one selected variable.
            r.combinaciones = c.simultaneo ? Combinaciones(n, c.K) : n * (V - 1) - Combinaciones(n, 2);
            break;
        case AnalisisInforme::kCocienteChi:
            r.combinaciones = Combinaciones(V, 2);
            r.pruebas = r.combinaciones;
            r.unidad = "pairs";
            return r;
        case AnalisisInforme::kModelos:
            r.combinaciones = Combinaciones(V, 2);
            r.pruebas = r.combinaciones * ModelosEvaluados(c);
            r.unidad = "pair-model tests";
            return r;
    }
    // Each variable has three genotypes, so a combination of K has 3^K groups, each one a test: 9
    // for a pair, 27 for a triple.
    r.pruebas = r.combinaciones * std::pow(3.0, c.K);
    return r;
}

// Analyses without a selection return 0 and never touch the file. For a conditional run a file
// that cannot be opened is an error, while an empty one counts as 0 selected.
std::int64_t LeerSeleccionadas(const CorridaInforme& c) {
    if (c.analisis != AnalisisInforme::kCondicional) return 0;
    const std::string ruta = c.cfg.strRutaSalida + "ResCondicional.txt";
    LectorLineas lector(ruta, LecturaAcotada(kMaxLineaLista));
    if (!lector.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lector.Razon());
    // More selected variables than the run holds would make the count of
    // pairs tested wrong, even negative: such a list belongs to another run.
    std::int64_t n = 0;
    std::string_view linea;
    while (lector.Siguiente(linea)) {
        if (LineaEnBlanco(linea)) continue;
        // The limit is checked as each entry is counted, so reading stops at the first one too
        // many. Exactly as many entries as variables is still accepted.
        if (++n > c.p.lngNumVariables)
            throw ErrorFatal("", ruta + " line " + std::to_string(lector.Linea()) + ": more selected variables than the " +
                                     std::to_string(c.p.lngNumVariables) +
                                     " of the run (line 1 of DatosEntrada.txt); the list belongs to another run");
    }
    return n;
}

}  // namespace trvx
