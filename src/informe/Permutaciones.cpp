/*
 * Reads the maxima of a permutation run and turns them into family-wise p-values and a 5% level
 * for min_Z2. CargarPermutaciones takes a run's single file or joins its parts; either way the
 * lines go through Lector, and the input lines, the analysis and the number of studies must match
 * the run before the maxima reach MaximosPermutados. That class holds the non-NaN maxima in
 * descending order beside the count of all permutations, and its methods depend on both. Figures
 * are compared in their printed form, so a value copied from a report gets the same p-value as the
 * value behind it.
 */
#include "informe/Permutaciones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "informe/LectorResultados.h"
#include "reparto/PuntoControl.h"
#include "salida/FormatoNumerico.h"
#include "salida/LineasConCabecera.h"

namespace trvx {

namespace {

constexpr std::string_view kPrimera = "# trvx permutations 1";
constexpr std::string_view kCabecera = "permutation\tmax_min_Z2";
// Place values of the five digits after the point in a "d.ddddd" mantissa, read by
// MoverFiguraImpresa.
constexpr long kPotencias[5] = {1, 10, 100, 1000, 10000};

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

// The line-by-line reading of one file.
class Lector : LineasConCabecera {
public:
    explicit Lector(const std::string& ruta) : LineasConCabecera(ruta, "permutations file") {}

    // One call per line, in file order: estado_ says which header line is due, and a line that
    // fits is stored before the state moves on. n_ goes up first, so Fin can name the last line
    // read when the file stops early.
    void Linea(std::string_view l) {
        ++n_;
        switch (estado_) {
            case kPrimera_:
                if (l != kPrimera) Fallar("the first line is not \"" + std::string(kPrimera) + "\"");
                estado_ = kAnalisis;
                break;
            case kAnalisis:
                f_.analisis = Tras(l, "# analysis: ");
                estado_ = kN;
                break;
            case kN:
                f_.permutaciones = Numero(l, "# permutations: ");
                // With no permutations every p-value would be 1/1, so such a file is refused here.
                if (f_.permutaciones == 0) Fallar("a run of no permutations");
                estado_ = kSemilla;
                break;
            case kSemilla:
                f_.semilla = Numero(l, "# seed: ");
                estado_ = kParte;
                break;
            case kParte:
                // The part line is optional. Without it f_.partes keeps its initial value, which
                // the code below takes as 0, the mark of a whole run, and the same line is then
                // read as the studies line through the fallthrough.
                if (l.substr(0, 8) == "# part: ") {
                    Parte(l.substr(8));
                    estado_ = kEstudios;
                    break;
                }
                [[fallthrough]];
            case kEstudios:
                f_.estudios = Numero(l, "# studies: ");
                estado_ = kGrupos;
                break;
            case kGrupos:
                f_.grupos = Tras(l, "# groups per permutation: ");
                // Parsed only to check that it is a number; the text itself is kept, and
                // UnirPartes compares it as text between parts.
                if (!LeerFigura(f_.grupos)) Fallar("\"" + CitaLinea(f_.grupos) + "\" is no number of groups");
                estado_ = kEntradas;
                break;
            case kEntradas:
                // The number of input lines is not fixed: they collect in f_.entradas until
                // Entrada reports the column header, and from then on each line must be a row.
                if (Entrada(l, kCabecera, f_.entradas)) estado_ = kFilas;
                break;
            case kFilas:
                Fila(l);
                break;
        }
    }

    // To be called once, after the last line. It catches what no single line can show: a file that
    // ends inside its header, or one with fewer rows than its header promises. The result is moved
    // out, so the Lector is spent afterwards.
    FicheroPermutaciones Fin() {
        if (estado_ != kFilas)
            throw ErrorFatal("", ruta_ + ": the file ends at line " + std::to_string(n_) +
                                     ", before the row \"permutation<TAB>max_min_Z2\"; it is no permutations file");
        if (f_.maximos.size() != Esperadas())
            throw ErrorFatal("", ruta_ + ": permutation " + std::to_string(Siguiente()) +
                                     " is missing (the file ends at line " + std::to_string(n_) + ")");
        return std::move(f_);
    }

private:
    // In the order of the lines in the file. The trailing underscore of kPrimera_ keeps it from
    // hiding the constant kPrimera, which Linea also uses.
    enum Estado { kPrimera_, kAnalisis, kN, kSemilla, kParte, kEstudios, kGrupos, kEntradas, kFilas };

    void Parte(std::string_view t) {
        const std::size_t de = t.find(" of ");
        const auto k = LeerNatural(t.substr(0, de)),
                   p = de == std::string_view::npos ? std::nullopt : LeerNatural(t.substr(de + 4));
        // Without " of " p is empty, so "3" fails as "0 of 4" and "5 of 4" do. From here on partes
        // is at least 1 for a part, which makes it a valid divisor in Esperadas and leaves 0 free
        // to mean the whole run.
        if (!k || !p || *k < 1 || *k > *p) Fallar("\"" + CitaLinea(t) + "\" is no part K of P");
        f_.parte = *k;
        f_.partes = *p;
    }
    // Permutations this file holds, and the next one due.
    std::uint64_t Esperadas() const {
        if (f_.partes == 0) return f_.permutaciones;
        // Part K of P holds permutations K, K + P, K + 2P and so on. For part 2 of 3 in a run of
        // 10 that is (10 - 2) / 3 + 1 = 3 rows: 2, 5 and 8. When the run has fewer permutations
        // than K the part is empty; the test comes first because the unsigned subtraction would
        // wrap.
        return f_.permutaciones < f_.parte ? 0 : (f_.permutaciones - f_.parte) / f_.partes + 1;
    }
    std::uint64_t Siguiente() const {
        const std::uint64_t i = f_.maximos.size();
        // The numbering starts at 1. In part 2 of 3, after two stored rows, the next one due is 2
        // + 2 * 3 = 8.
        return f_.partes == 0 ? i + 1 : f_.parte + i * f_.partes;
    }
    void Fila(std::string_view l) {
        const std::size_t tab = l.find('\t');
        const auto p = LeerNatural(l.substr(0, tab));
        const auto t = tab == std::string_view::npos ? std::nullopt : LeerFigura(l.substr(tab + 1));
        if (!p || !t) Fallar("\"" + CitaLinea(l) + "\" is no row \"<permutation><TAB><max_min_Z2>\"");
        // Tested before the number itself, so that a surplus row is reported as beyond the file's
        // count and not as out of sequence.
        if (f_.maximos.size() == Esperadas())
            Fallar("permutation " + std::to_string(*p) + " beyond the file's " + std::to_string(Esperadas()));
        // Strict sequence rules out gaps, repeats and reordering, so a maximum's position in the
        // vector alone tells its permutation. UnirPartes indexes on that.
        if (*p != Siguiente())
            Fallar("permutation " + std::to_string(Siguiente()) + " expected, " + std::to_string(*p) + " found");
        f_.maximos.push_back(*t);
    }

    Estado estado_ = kPrimera_;
    FicheroPermutaciones f_;
};

}  // namespace

FicheroPermutaciones LeerPermutaciones(std::string_view texto, const std::string& ruta) {
    Lector lector(ruta);
    while (!texto.empty()) {
        const std::size_t fin = texto.find('\n');
        lector.Linea(texto.substr(0, fin));
        // A last line without a newline still counts, and a final newline adds no empty line after
        // it.
        texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
    }
    return lector.Fin();
}

FicheroPermutaciones LeerFicheroPermutaciones(const std::string& ruta) {
    LectorLineas lineas(ruta, LecturaAcotada(kMaxLineaLista));
    if (!lineas.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lineas.Razon());
    Lector lector(ruta);
    std::string_view l;
    while (lineas.Siguiente(l)) lector.Linea(l);
    return lector.Fin();
}

MaximosPermutados::MaximosPermutados(const std::vector<double>& maximos, std::uint64_t semilla)
    : n_(maximos.size()), semilla_(semilla) {
    // NaN maxima are left out because they have no place in the ordering that sort and
    // partition_point need. n_ still counts them: such a permutation stays in the denominator of
    // Pfwer but reaches no figure.
    for (const double t : maximos)
        if (!std::isnan(t)) numeros_.push_back(t);
    std::sort(numeros_.begin(), numeros_.end(), std::greater<double>());
}

// Counts the maxima at or above x by binary search in the descending list: with 9, 7, 5 and x = 7
// it gives 2, ties included. A NaN x gives n_, and so a p-value of 1.
std::uint64_t MaximosPermutados::Alcanzan(double x) const {
    // The figure as the report prints it, read back.
    const double impreso = *LeerFigura(TextoG(x));
    if (std::isnan(impreso)) return n_;
    const auto fin = std::partition_point(numeros_.begin(), numeros_.end(), [&](double t) { return t >= impreso; });
    return static_cast<std::uint64_t>(fin - numeros_.begin());
}

double MaximosPermutados::Pfwer(double minZ2) const {
    // The observed data count as one more permutation, so the result is never 0. With 99
    // permutations and 4 maxima reaching the figure it is 5 / 100 = 0.05.
    return (1.0 + static_cast<double>(Alcanzan(minZ2))) / (static_cast<double>(n_) + 1.0);
}

bool MaximosPermutados::Familiar5(double minZ2) const { return Pfwer(minZ2) <= 0.05; }

// The smallest printed figure that Familiar5 accepts, or nullopt when none does. Linea prints it
// as the threshold.
std::optional<double> MaximosPermutados::Nivel5() const {
    // m: the most permutations at or above a figure that leave its p_fwer
    // within 0.05, found as Pfwer computes it.
    const auto p = [&](std::uint64_t c) { return (1.0 + static_cast<double>(c)) / (static_cast<double>(n_) + 1.0); };
    // Fewer than 19 permutations cannot get to 0.05 even with no maximum reaching the figure: 18
    // give 1/19 = 0.0526, 19 give exactly 1/20.
    if (p(0) > 0.05) return std::nullopt;
    // A first guess, which the two loops correct with the same arithmetic as Pfwer so that
    // rounding cannot make them disagree. For n_ = 100 the guess is 5, but 6/101 is above 0.05 and
    // 5/101 is not, so m ends at 4 and t is the fifth largest maximum.
    std::uint64_t m = static_cast<std::uint64_t>(0.05 * (static_cast<double>(n_) + 1.0));
    while (m > 0 && p(m) > 0.05) --m;
    while (m < n_ && p(m + 1) <= 0.05) ++m;
    // A figure reaches the level when fewer than m + 1 maxima are at or
    // above it: when it is above the (m + 1)-th largest, t.
    if (m >= numeros_.size()) return 0.0;  // t is NaN: every number is above it
    const double t = numeros_[m];
    // No figure lies above infinity, so the level is out of reach.
    if (std::isinf(t) && t > 0) return std::nullopt;
    // MoverFiguraImpresa takes positive numbers only, and any positive figure is already above
    // such a t.
    if (t <= 0) return std::numeric_limits<double>::denorm_min();
    return SiguienteFiguraImpresa(t);
}

std::string TextoFigura(double x) { return TextoG(x); }
// The dereference relies on LeerFigura being able to read whatever TextoG writes, as in Alcanzan.
double FiguraImpresa(double x) { return *LeerFigura(TextoG(x)); }

namespace {

// The six significant digits of a positive t, as a mantissa 100000..999999
// and a decimal exponent, moved by `paso` units of the last digit.
double MoverFiguraImpresa(double t, long paso) {
    char buf[40];
    // The fixed layout "d.ddddde+XX" is what the offsets below count on: the first digit at 0, the
    // other five at 2 to 6, the signed exponent from 8. So t must be positive and finite. 12.3456
    // becomes mantissa 123456 and exponent 1, and one step up gives 12.3457.
    std::snprintf(buf, sizeof buf, "%.5e", t);
    long mantisa = (buf[0] - '0') * 100000L;
    for (int i = 2; i < 7; ++i) mantisa += (buf[i] - '0') * kPotencias[6 - i];
    int exponente = std::atoi(buf + 8);
    mantisa += paso;
    // A step of one can leave the six-digit range by one unit only: 9.99999 goes up to 1.00000e1,
    // and 1.00000 goes down to 9.99999e-1. Larger steps would need a more general carry.
    if (mantisa == 1000000) {
        mantisa = 100000;
        ++exponente;
    } else if (mantisa == 99999) {
        mantisa = 999999;
        --exponente;
    }
    std::snprintf(buf, sizeof buf, "%ld.%05lde%d", mantisa / 100000, mantisa % 100000, exponente);
    return std::strtod(buf, nullptr);
}

}  // namespace

double SiguienteFiguraImpresa(double t) {
    // Its six significant digits ("d.ddddde+XX"), the last one up.
    const double x = MoverFiguraImpresa(t, 1);
    // Among the smallest subnormal numbers one unit of the sixth digit can be finer than the
    // spacing of doubles and read back as t itself; the neighbouring double then keeps the result
    // strictly above.
    return x > t ? x : std::nextafter(t, INFINITY);
}

double AnteriorFiguraImpresa(double t) {
    const double x = MoverFiguraImpresa(t, -1);
    return x < t ? x : std::nextafter(t, 0.0);
}

std::string MaximosPermutados::Linea() const {
    std::string r =
        "permutations: " + std::to_string(n_) + " (seed " + std::to_string(semilla_) + "); family-wise 5%: ";
    if (const auto x = Nivel5()) return r + "min_Z2 >= " + TextoG(*x);
    const double menor = 1.0 / (static_cast<double>(n_) + 1.0);
    // Tells apart the two reasons for an empty Nivel5: too few permutations, as with 9, whose
    // smallest p-value is 1/10, or else an infinite maximum at the deciding rank.
    if (menor > 0.05)
        return r + "out of reach, the smallest p_fwer of " + std::to_string(n_) + " permutations is 1/" +
               std::to_string(n_ + 1) + " = " + TextoG(menor);
    return r + "out of reach, too many permutations reach inf";
}

namespace {

std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t j = texto.find('\n', i);
        r.push_back(texto.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j == std::string::npos ? texto.size() : j + 1;
    }
    return r;
}

// K and P of a name "permutations.part-K-of-P.tsv"; nullopt for any other.
std::optional<std::pair<std::uint64_t, std::uint64_t>> NombreParte(const std::string& nombre) {
    constexpr std::string_view kInicio = "permutations.part-", kFin = ".tsv";
    std::string_view t = nombre;
    // The length test keeps the prefix and the suffix from sharing characters and the lengths
    // below from wrapping. "permutations.part-2-of-3.tsv" leaves "2-of-3", which gives (2, 3).
    if (t.substr(0, kInicio.size()) != kInicio || t.size() < kInicio.size() + kFin.size() ||
        t.substr(t.size() - kFin.size()) != kFin)
        return std::nullopt;
    t = t.substr(kInicio.size(), t.size() - kInicio.size() - kFin.size());
    const std::size_t de = t.find("-of-");
    if (de == std::string_view::npos) return std::nullopt;
    const auto k = LeerNatural(t.substr(0, de)), p = LeerNatural(t.substr(de + 4));
    if (!k || !p) return std::nullopt;
    return std::make_pair(*k, *p);
}

std::string NombreDeParte(std::uint64_t k, std::uint64_t p) {
    return "permutations.part-" + std::to_string(k) + "-of-" + std::to_string(p) + ".tsv";
}
// The parts of a split into P, for messages.
std::string NombreDePartes(std::uint64_t p) { return "permutations.part-K-of-" + std::to_string(p) + ".tsv"; }

// The whole run from its parts: every part of one split, of one run.
FicheroPermutaciones UnirPartes(const std::string& dir,
                                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& nombres) {
    std::uint64_t P = 0;
    for (const auto& [k, p] : nombres) {
        // P is 0 until the first name is seen; after that every name must carry the same number of
        // parts.
        if (P != 0 && p != P)
            throw ErrorFatal("", dir + NombreDeParte(k, p) + " and " + dir + NombreDePartes(P) +
                                     " are parts of different runs (" + std::to_string(p) + " and " +
                                     std::to_string(P) + " parts); keep the parts of one run");
        P = std::max(P, p);
    }
    std::vector<FicheroPermutaciones> partes;
    for (std::uint64_t k = 1; k <= P; ++k) {
        const std::string ruta = dir + NombreDeParte(k, P);
        if (std::find(nombres.begin(), nombres.end(), std::make_pair(k, P)) == nombres.end())
            throw ErrorFatal("", ruta + " is missing: the permutations of part " + std::to_string(k) + " of " +
                                     std::to_string(P) + " are needed for the family-wise p-values");
        FicheroPermutaciones f = LeerFicheroPermutaciones(ruta);
        // The header must agree with the name, since a renamed file would put its maxima under the
        // wrong permutation numbers.
        if (f.parte != k || f.partes != P)
            throw ErrorFatal(
                "", ruta + " says it is " +
                        (f.partes == 0 ? std::string("the whole run")
                                       : "part " + std::to_string(f.parte) + " of " + std::to_string(f.partes)));
        if (!partes.empty()) {
            const FicheroPermutaciones& a = partes.front();
            // Each part is held against the first one; the maxima of different seeds, sizes or
            // inputs do not form one run.
            if (f.permutaciones != a.permutaciones || f.semilla != a.semilla || f.estudios != a.estudios ||
                f.grupos != a.grupos || f.analisis != a.analisis || f.entradas != a.entradas)
                throw ErrorFatal("", ruta + " and " + dir + NombreDeParte(1, P) + " are parts of different runs (N " +
                                         std::to_string(f.permutaciones) + " and " + std::to_string(a.permutaciones) +
                                         ", seed " + std::to_string(f.semilla) + " and " + std::to_string(a.semilla) +
                                         ", or other inputs)");
        }
        partes.push_back(std::move(f));
    }
    // A copy and not a move, because the loop below still reads the maxima of the first part.
    FicheroPermutaciones r = partes.front();
    r.parte = r.partes = 0;
    r.maximos.clear();
    // Permutation p is the ((p - 1) div P)-th row of part ((p - 1) mod P) + 1.
    for (std::uint64_t p = 0; p < r.permutaciones; ++p) r.maximos.push_back(partes[p % P].maximos[p / P]);
    return r;
}

}  // namespace

std::vector<std::string> HuellaCorrida(const CorridaInforme& c) {
    // Its paths as DatosEntrada.txt writes them, the files looked up from the run directory.
    return Lineas(HuellaEntradas(c.p, ConfiguracionDe(c.p), "DatosEntrada.txt", c.dir));
}

// Returns nullopt when the run directory has neither the whole file nor a part; a file that is
// there but does not fit the run is an error and is not ignored. The whole file takes precedence,
// and parts are looked for only without it.
std::optional<MaximosPermutados> CargarPermutaciones(const CorridaInforme& c) {
    std::string ruta = c.dir + "permutations.tsv";
    FicheroPermutaciones f;
    if (PresenteEnCorrida(ruta)) {
        f = LeerFicheroPermutaciones(ruta);
        // One part under the whole run's name would pass off a fraction of the permutations as all
        // of them.
        if (f.partes != 0)
            throw ErrorFatal("", ruta + " holds part " + std::to_string(f.parte) + " of " + std::to_string(f.partes) +
                                     " only; a part's file is named " + NombreDeParte(f.parte, f.partes));
    } else {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> nombres;
        std::error_code ec;
        // If the directory cannot be opened, ec takes the error and the loop has no entries, which
        // ends as no permutations found.
        for (const auto& e : std::filesystem::directory_iterator(c.dir, ec))
            if (const auto kp = NombreParte(e.path().filename().string())) nombres.push_back(*kp);
        if (nombres.empty()) return std::nullopt;
        std::sort(nombres.begin(), nombres.end());
        f = UnirPartes(c.dir, nombres);
        ruta = c.dir + NombreDePartes(nombres.front().second);
    }
    const std::vector<std::string> huella = HuellaCorrida(c);
    if (f.entradas != huella) {
        const std::string que = DiferenciaHuellas(f.entradas, huella, "the permutations file");
        throw ErrorFatal("", ruta + " belongs to other inputs: " + (que.empty() ? "its input lines differ" : que) +
                                 "; run the permutations again for these inputs, or remove the file");
    }
    if (c.analisis != AnalisisInforme::kCombinaciones || c.difuso)
        throw ErrorFatal("", ruta + ": permutations cover the hard kind of the combination scan; this run is a " +
                                 DescribirAnalisis(c));
    if (f.estudios != static_cast<std::uint64_t>(c.p.intNumEstudios))
        throw ErrorFatal("", ruta + " is of " + std::to_string(f.estudios) + " studies; this run has " +
                                 std::to_string(c.p.intNumEstudios));
    return MaximosPermutados(f.maximos, f.semilla);
}

}  // namespace trvx
