/*
 * Sums up the report's rows by variable: the rows that hold it, its distinct partners, its
 * strongest ranking figure and its own Z2 in each study. The constructor does the counting once,
 * through ContarVariables and ContarSocios. The Z2 figures are computed later, when Campos is
 * asked for a variable, by way of Marginal and Z2Propios. Cabecera, Campos and Comentarios each
 * test companeros_, so it must not change between them or headings and fields disagree.
 */
#include "informe/cifras/VariablesInforme.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "control/Memoria.h"
#include "informe/cifras/CompanerosInforme.h"
#include "posthoc/EvaluacionPostHoc.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

// True when `a` ranks before `b`: more rows, then the stronger best row
// (NaN last), then the smaller number.
bool AntesVariable(const VariablesInforme::Variable& a, const VariablesInforme::Variable& b) {
    if (a.filas != b.filas) return a.filas > b.filas;
    const bool na = std::isnan(a.mejor), nb = std::isnan(b.mejor);
    // Exactly one of the two is NaN here, and a goes first when that one is b.
    if (na != nb) return nb;
    // Without the test on na, two NaN would count as different, return false both ways and never
    // reach the variable number that settles ties.
    if (!na && a.mejor != b.mejor) return a.mejor > b.mejor;
    return a.v < b.v;
}

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

}  // namespace

namespace {

// Gives each variable of `r` its distinct partners. Every pair of distinct
// variables of a row is filed under its smaller number (a counting sort over
// the variables), then each variable's list of larger partners is sorted
// and made unique: each partner left counts for both of the pair.
void ContarSocios(const std::vector<FilaInforme>& filas, std::size_t k, const std::vector<std::int64_t>& lugar,
                  std::vector<VariablesInforme::Variable>& r) {
    // The pairs in one row, 10 for k = 5 and 0 for k = 1. It serves only the size given in the
    // memory message; with k = 1 the loops below do nothing and the variables keep 0 partners.
    const std::size_t porFila = k * (k - 1) / 2;
    std::vector<std::uint64_t> inicio;
    std::vector<std::int32_t> socios;
    const auto pareja = [&](const FilaInforme& f, std::size_t i, std::size_t j) {
        // std::minmax returns references to the two elements of the row, which stay valid because
        // the row lives in `filas`.
        return std::minmax(f.X[i], f.X[j]);
    };
    try {
        inicio.assign(lugar.size() + 1, 0);
        // First pass: inicio[a + 1] counts the pairs whose smaller number is a. Repeated variables
        // within a row form no pair.
        for (const FilaInforme& f : filas)
            for (std::size_t i = 0; i < k; ++i)
                for (std::size_t j = i + 1; j < k; ++j)
                    if (f.X[i] != f.X[j]) ++inicio[static_cast<std::size_t>(pareja(f, i, j).first) + 1];
        // The running sum turns counts into bounds, the list of a being [inicio[a], inicio[a +
        // 1]). For rows (1,2), (1,3) and (2,3) of 3 variables, inicio becomes 0, 0, 2, 3, 3:
        // variable 1 owns slots 0 and 1, variable 2 owns slot 2, and variable 3 has none.
        for (std::size_t v = 1; v < inicio.size(); ++v) inicio[v] += inicio[v - 1];
        socios.resize(inicio.back());
    } catch (const std::bad_alloc&) {
        FaltaMemoria("",
                     "the pairs of variables of the report's " + std::to_string(filas.size()) +
                         " rows (--top N keeps fewer)",
                     MultiplicarSaturado(filas.size(), porFila * sizeof(std::int32_t)));
    }
    // The next free slot of each list. It is a copy because inicio must keep the bounds for the
    // last loop.
    std::vector<std::uint64_t> lleno(inicio.begin(), inicio.end() - 1);
    for (const FilaInforme& f : filas)
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = i + 1; j < k; ++j)
                if (f.X[i] != f.X[j]) {
                    const auto [a, b] = pareja(f, i, j);
                    // The second pass uses the same test and the same pair order as the first, so
                    // each list receives exactly the entries counted for it.
                    socios[lleno[static_cast<std::size_t>(a)]++] = b;
                }
    for (std::size_t a = 0; a + 1 < inicio.size(); ++a) {
        const auto ini = socios.begin() + static_cast<std::ptrdiff_t>(inicio[a]);
        const auto fin = socios.begin() + static_cast<std::ptrdiff_t>(inicio[a + 1]);
        if (ini == fin) continue;
        std::sort(ini, fin);
        // unique needs equal partners side by side, hence the sort; what it leaves beyond `unicos`
        // is not read.
        const auto unicos = std::unique(ini, fin);
        // The pair is filed under a alone, so a gains all its larger partners at once and each of
        // them gains one. In the example above, variable 1 gains 2 while 2 and 3 gain one each;
        // the list of 2 then adds one to 2 and to 3, and all three end with 2.
        r[static_cast<std::size_t>(lugar[a])].socios += static_cast<std::uint64_t>(unicos - ini);
        for (auto b = ini; b != unicos; ++b) ++r[static_cast<std::size_t>(lugar[static_cast<std::size_t>(*b)])].socios;
    }
}

}  // namespace

// Variable numbers index `lugar` directly, so each must lie in 0..numVariables; LeerNumeros
// refuses result lines with a variable outside 1..numVariables.
std::vector<VariablesInforme::Variable> ContarVariables(const std::vector<FilaInforme>& filas, int K,
                                                        std::int32_t numVariables) {
    const std::size_t k = static_cast<std::size_t>(K);
    const std::size_t V = static_cast<std::size_t>(std::max<std::int32_t>(numVariables, 0));
    // Element v: the variable's place in `r`, or -1 while it has not been met.
    std::vector<std::int64_t> lugar(V + 1, -1);
    std::vector<VariablesInforme::Variable> r;
    for (const FilaInforme& f : filas) {
        for (std::size_t i = 0; i < k; ++i) {
            const std::int32_t v = f.X[i];
            std::int64_t& l = lugar[static_cast<std::size_t>(v)];
            if (l < 0) {
                l = static_cast<std::int64_t>(r.size());
                r.push_back({v, 0, 0, NAN});
            }
            VariablesInforme::Variable& x = r[static_cast<std::size_t>(l)];
            ++x.filas;
            // The first real key replaces the initial NaN, and later ones only if larger. A row
            // with a NaN key still counts in filas.
            if (!std::isnan(f.clave) && (std::isnan(x.mejor) || f.clave > x.mejor)) x.mejor = f.clave;
        }
    }
    // Must stand between the loop and the sort: every variable needs its place in `lugar` by now,
    // and sorting moves the elements so that those places no longer hold.
    ContarSocios(filas, k, lugar, r);
    std::sort(r.begin(), r.end(), AntesVariable);
    return r;
}

VariablesInforme::VariablesInforme(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                   const AlmacenGenotipos& tablas, const std::vector<FilaInforme>& filas,
                                   std::string columna, std::function<std::string(double)> texto)
    : c_(c),
      catalogo_(catalogo),
      tablas_(tablas),
      columna_(std::move(columna)),
      texto_(std::move(texto)),
      filasInforme_(filas.size()),
      variables_(ContarVariables(filas, c.K, c.p.lngNumVariables)) {}

std::vector<std::string> VariablesInforme::Cabecera() const {
    std::vector<std::string> r = {"id", "chr", "pos", "results", "partners", "best_" + columna_};
    // One heading per study and then the optional p_given, in the order in which Campos appends
    // its fields.
    for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) r.push_back("marginal_Z2_" + std::to_string(s));
    if (companeros_) r.push_back("p_given");
    return r;
}

// Evaluates the variable alone, as a combination of size one, with the run's own sizes and
// correction. Element g - 1 belongs to genotype group g and may be NaN. Context and missing counts
// are built anew on each call, so nothing is shared between calls.
std::array<double, 3> Z2Propios(const CorridaInforme& c, const AlmacenGenotipos& tablas, std::int32_t v,
                                std::int32_t estudio) {
    ContextoPostHoc ctx;
    ctx.tablas = &tablas;
    ctx.nF = c.p.lngNumIndividuosF;
    ctx.nC = c.p.lngNumIndividuosC;
    ctx.k = c.p.dblCorreccion;
    ctx.S = c.p.intNumEstudios;
    const Variables<1> X = {v};
    const FaltantesPostHoc nul = CalcularFaltantesPostHoc<1>(ctx, X);
    std::array<double, 3> r{};
    for (std::int32_t g = 1; g <= 3; ++g)
        r[static_cast<std::size_t>(g - 1)] =
            EvaluarEstudioPostHoc<1>(ctx, nul, ctx.nF, ctx.nC, X, Grupos<1>{g}, estudio, 0).Z2;
    return r;
}

double VariablesInforme::Marginal(std::int32_t v, std::int32_t estudio) const {
    // A group whose Z is not a number reaches no threshold: it is passed over.
    double m = NAN;
    // Groups of 2.1, NaN and 9.4 give 9.4; NaN comes back only when all three are NaN.
    for (const double z2 : Z2Propios(c_, tablas_, v, estudio))
        if (!std::isnan(z2) && (std::isnan(m) || z2 > m)) m = z2;
    return m;
}

std::vector<std::string> VariablesInforme::Campos(std::size_t i) const {
    const Variable& x = variables_[i];
    const std::string chr = catalogo_.Cromosoma(x.v);
    const std::int64_t pos = catalogo_.Posicion(x.v);
    std::vector<std::string> r = {
        catalogo_.Id(x.v),       chr.empty() ? "NA" : chr, pos < 0 ? "NA" : std::to_string(pos),
        std::to_string(x.filas), std::to_string(x.socios), texto_(x.mejor)};
    // Each study costs a fresh evaluation on the genotype tables, which is why Primeras calls this
    // only for the variables it returns.
    for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) r.push_back(TextoG(Marginal(x.v, s)));
    if (companeros_) {
        const double p = companeros_->PPropio(x.v);
        r.push_back(std::isnan(p) ? "NA" : TextoG(p));
    }
    return r;
}

std::vector<std::vector<std::string>> VariablesInforme::Primeras(std::size_t n) const {
    std::vector<std::vector<std::string>> r;
    // An n beyond the number of variables simply yields them all.
    for (std::size_t i = 0; i < n && i < variables_.size(); ++i) r.push_back(Campos(i));
    return r;
}

std::vector<std::string> VariablesInforme::Comentarios(const std::string& analisis) const {
    const std::string k = TextoG(c_.p.dblCorreccion);
    std::vector<std::string> r = {
        "trvx report variants: " + analisis,
        std::to_string(variables_.size()) + (variables_.size() == 1 ? " variable" : " variables") + " in the " +
            std::to_string(filasInforme_) + (filasInforme_ == 1 ? " row" : " rows") +
            " of report.tsv; most results first, then the larger best_" + columna_ + ", then the variable number",
        "results: the rows holding the variable; partners: the distinct other variables in them; best_" + columna_ +
            ": the strongest of them; marginal_Z2_s: the largest Z2 of the variable's own three genotype groups in "
            "study s (correction " +
            k + "), as a single-variable scan computes it",
        "a variable with many partners and a large marginal_Z2 in every study is a single-variable effect, not an "
        "interaction",
    };
    if (companeros_) {
        // Extends the last line of the list above, the one on single-variable effects; that line
        // must stay last there, or this clause joins the wrong sentence.
        r.back() += "; so is one with many partners and a large p_given";
        if (companeros_->K() > 2)
            r.push_back("p_given: the smallest p_given (report.tsv) among the members that hold the variable in its "
                        "strongest row with partner figures, NA when none of its rows has them; a large one: every "
                        "member that holds the variable explains the row, the variable's own effect does");
        else
            r.push_back("p_given: the variable's own p_given (report.tsv) in its strongest row with partner figures, "
                        "NA when none of its rows has them");
    }
    return r;
}

}  // namespace trvx
