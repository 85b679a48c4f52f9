/*
 * Builds the per-variable table of a report: how many rows hold each variable, how many distinct
 * partners it has, its best row, and its own single-variable Z2 in each study. ContarVariables
 * does the counting and ranking when the object is constructed. Escribir then writes the comments,
 * the header and one line per variable, calling Marginal for each study as it goes. Cabecera and
 * Campos must list the same columns in the same order, because nothing else ties a value to its
 * name.
 */
#include "informe/VariablesInforme.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "control/Memoria.h"
#include "informe/EscritorTSV.h"
#include "posthoc/EvaluacionPostHoc.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

// True when `a` ranks before `b`: more rows, then the stronger best row
// (NaN last), then the smaller number.
bool AntesVariable(const VariablesInforme::Variable& a, const VariablesInforme::Variable& b) {
    if (a.filas != b.filas) return a.filas > b.filas;
    // NaN is handled apart because each ordered comparison with it is false, which would break the
    // strict ordering std::sort requires.
    const bool na = std::isnan(a.mejor), nb = std::isnan(b.mejor);
    if (na != nb) return nb;
    if (!na && a.mejor != b.mejor) return a.mejor > b.mejor;
    // Variable numbers are unique in the list, so no two entries tie and the order does not depend
    // on how std::sort treats equals.
    return a.v < b.v;
}

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

}  // namespace

// Returns one entry for each variable found in the rows, already ranked. The first K entries of
// each row's X must lie between 0 and numVariables, since they index `lugar` directly.
std::vector<VariablesInforme::Variable> ContarVariables(const std::vector<FilaInforme>& filas, int K,
                                                        std::int32_t numVariables) {
    const std::size_t k = static_cast<std::size_t>(K);
    // Element v: the variable's place in `r`, or -1 while it has not been met.
    std::vector<std::int64_t> lugar;
    std::vector<VariablesInforme::Variable> r;
    // Every pair of distinct variables of a row once, the smaller number in
    // the high half: sorted and made unique, each gives a partner to both.
    std::vector<std::uint64_t> parejas;
    // The pairs a row can add, 3 for K = 3. It sizes the reservation and also the memory figure in
    // the error message.
    const std::uint64_t porFila = k * (k - 1) / 2;
    try {
        lugar.assign(static_cast<std::size_t>(std::max<std::int32_t>(numVariables, 0)) + 1, -1);
        parejas.reserve(filas.size() * porFila);
        for (const FilaInforme& f : filas) {
            for (std::size_t i = 0; i < k; ++i) {
                const std::int32_t v = f.X[i];
                std::int64_t& l = lugar[static_cast<std::size_t>(v)];
                if (l < 0) {
                    l = static_cast<std::int64_t>(r.size());
                    // The best key starts as NaN, meaning no numeric key yet; the first key that
                    // is a number replaces it and a NaN key never does.
                    r.push_back({v, 0, 0, NAN});
                }
                // Taken only after the push_back above, which may move the elements of `r`. The
                // inner loop adds nothing to `r`, so the reference holds there.
                VariablesInforme::Variable& x = r[static_cast<std::size_t>(l)];
                ++x.filas;
                if (!std::isnan(f.clave) && (std::isnan(x.mejor) || f.clave > x.mejor)) x.mejor = f.clave;
                for (std::size_t j = i + 1; j < k; ++j) {
                    const std::int32_t w = f.X[j];
                    // A variable is not its own partner.
                    if (w == v) continue;
                    const auto a = static_cast<std::uint64_t>(std::min(v, w)),
                               b = static_cast<std::uint64_t>(std::max(v, w));
                    // Variables 7 and 3 give 3 << 32 | 7 in whichever order the row has them, so
                    // the same pair from different rows becomes the same number and is dropped as
                    // a duplicate below.
                    parejas.push_back(a << 32 | b);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        FaltaMemoria("",
                     "the variables of the report's " + std::to_string(filas.size()) + " rows (--top N keeps fewer)",
                     MultiplicarSaturado(filas.size(), porFila * sizeof(std::uint64_t)));
    }
    std::sort(parejas.begin(), parejas.end());
    parejas.erase(std::unique(parejas.begin(), parejas.end()), parejas.end());
    for (const std::uint64_t p : parejas) {
        // After the duplicates are gone, each pair adds one partner to both of its variables
        // however many rows it appears in. This has to precede the sort of `r`, which makes the
        // places in `lugar` stale.
        ++r[static_cast<std::size_t>(lugar[static_cast<std::size_t>(p >> 32)])].socios;
        ++r[static_cast<std::size_t>(lugar[static_cast<std::size_t>(p & 0xFFFFFFFFu)])].socios;
    }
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
    // Six fixed columns, then one per study, numbered from 1.
    std::vector<std::string> r = {"id", "chr", "pos", "results", "partners", "best_" + columna_};
    for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) r.push_back("marginal_Z2_" + std::to_string(s));
    return r;
}

// The largest Z2 among the variable's three genotype groups in one study, or NaN when none of them
// is a number. It runs the post hoc evaluation with a single variable, over all cases and controls
// and with the run's own correction.
double VariablesInforme::Marginal(std::int32_t v, std::int32_t estudio) const {
    ContextoPostHoc ctx;
    ctx.tablas = &tablas_;
    ctx.nF = c_.p.lngNumIndividuosF;
    ctx.nC = c_.p.lngNumIndividuosC;
    ctx.k = c_.p.dblCorreccion;
    ctx.S = c_.p.intNumEstudios;
    const Variables<1> X = {v};
    // Depends on the variable and not on the group, so it is worked out once for the three
    // evaluations.
    const FaltantesPostHoc nul = CalcularFaltantesPostHoc<1>(ctx, X);
    // A group whose Z is not a number reaches no threshold: it is passed over.
    double m = NAN;
    for (std::int32_t g = 1; g <= 3; ++g) {
        const double z2 = EvaluarEstudioPostHoc<1>(ctx, nul, ctx.nF, ctx.nC, X, Grupos<1>{g}, estudio, 0).Z2;
        // The first number replaces the initial NaN, later ones only if larger: NaN, 2.5, 1.1
        // gives 2.5.
        if (!std::isnan(z2) && (std::isnan(m) || z2 > m)) m = z2;
    }
    return m;
}

std::vector<std::string> VariablesInforme::Campos(std::size_t i) const {
    const Variable& x = variables_[i];
    const std::string chr = catalogo_.Cromosoma(x.v);
    const std::int64_t pos = catalogo_.Posicion(x.v);
    // An empty chromosome or a negative position is written as NA. The best key goes through
    // texto_, the formatter the caller supplied for that column, while the marginals use TextoG.
    std::vector<std::string> r = {
        catalogo_.Id(x.v),       chr.empty() ? "NA" : chr, pos < 0 ? "NA" : std::to_string(pos),
        std::to_string(x.filas), std::to_string(x.socios), texto_(x.mejor)};
    // Evaluated afresh for each variable and study, so the cost of writing the table grows with
    // both.
    for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) r.push_back(TextoG(Marginal(x.v, s)));
    return r;
}

std::vector<std::string> VariablesInforme::Comentarios(const std::string& analisis) const {
    const std::string k = TextoG(c_.p.dblCorreccion);
    return {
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
}

void VariablesInforme::Escribir(FicheroSalida& f, const std::string& analisis) const {
    EscritorTSV t(f);
    for (const std::string& l : Comentarios(analisis)) t.Comentario(l);
    for (const std::string& n : Cabecera()) t.Texto(n);
    t.FinFila();
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        for (const std::string& campo : Campos(i)) t.Texto(campo);
        t.FinFila();
    }
}

}  // namespace trvx
