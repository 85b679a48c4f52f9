/*
 * Turns the partner test's figures into the sentences of a verdict. FilasVeredicto first builds a
 * FilaVeredicto for each selected row whose p_given figures are all numbers; RedactarVeredicto
 * then words the outcome and stops early when nothing is significant or the test was not run.
 * Pairs are worded here through Explicadas and MasAlla, larger combinations through
 * VeredictoMiembros and ExplicadasPor. Both paths rely on `probadas` being ordered strongest
 * first, since the first row of a group is named as its strongest. The 0.05 limit must stay the
 * same in all of them, or a row could be missing from the text or told twice.
 */
#include "informe/cifras/VeredictoCompaneros.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

// The lists are cut here and the remainder only counted: 12 variants give ten names and "and 2
// more variants".
constexpr std::size_t kNombrados = 10;  // variants named among those explained by their own effect

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

std::string Filas(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

// The exact complement of the `<= 0.05` tests for a number: 0.05 itself does not count as
// explained. NaN is neither.
bool Mas5(double p) { return !std::isnan(p) && p > 0.05; }
// The row's "beyond" figure. A row is beyond all its members only if its largest p_given is <=
// 0.05: (0.01, 0.2) gives 0.2, so it is not. `pDado` must be non-empty, because the result of
// max_element is dereferenced, and free of NaN, which has no order; FilasVeredicto drops rows with
// NaN.
double Mayor(const FilaVeredicto& f) { return *std::max_element(f.pDado.begin(), f.pDado.end()); }

// 1984 as "1,984".
std::string Agrupado(std::uint64_t n) {
    std::string d = std::to_string(n), r;
    for (std::size_t i = 0; i < d.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is still to come. For 1984, three
        // digits remain at i = 1, giving "1,984"; for 984 that happens only at i = 0, which the
        // first condition excludes.
        if (i > 0 && (d.size() - i) % 3 == 0) r += ',';
        r += d[i];
    }
    return r;
}

std::string FilasAgrupadas(std::uint64_t n) { return Agrupado(n) + (n == 1 ? " row" : " rows"); }

// "rs50 (1,984 rows), rs7 × rs9 (3 rows)": the sets of `tam` variables (0:
// of 2 or more) that explain rows, most rows first.
std::string ExplicadasPor(const DatosVeredicto& d, bool solas) {
    // With `solas` true only the sets of one variable are counted, otherwise only those of two or
    // more. One row adds to every set it lists in `explican`, so the counts can sum to more than
    // the number of rows.
    std::map<Miembro, std::pair<std::uint64_t, std::size_t>> cuenta;  // set -> rows, first place
    // try_emplace stores (0, i) only when the set is new, so the second number stays the index of
    // the strongest row that the set explains, while the first grows with each row.
    for (std::size_t i = 0; i < d.probadas.size(); ++i)
        for (const Miembro& m : d.probadas[i].explican)
            if ((m.size() == 1) == solas) ++cuenta.try_emplace(m, 0, i).first->second.first;
    std::vector<std::pair<Miembro, std::pair<std::uint64_t, std::size_t>>> orden(cuenta.begin(), cuenta.end());
    // Equal counts are settled by the earlier, hence stronger, first row and not by the map's key
    // order.
    std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) {
        return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
    });
    std::string r;
    for (std::size_t i = 0; i < orden.size() && i < kNombrados; ++i) {
        r += i > 0 ? ", " : "";
        for (std::size_t j = 0; j < orden[i].first.size(); ++j)
            r += (j > 0 ? " \xC3\x97 " : "") + d.nombre(orden[i].first[j]);  // multiplication sign
        r += " (" + FilasAgrupadas(orden[i].second.first) + ")";
    }
    // `orden` still holds all the sets, so the remainder is counted from its full size.
    if (orden.size() > kNombrados)
        r += " and " + std::to_string(orden.size() - kNombrados) + (solas ? " more variants" : " more sets");
    return r;
}

// The verdict of a scan of 3 to 5 variables, past its first sentence.
void VeredictoMiembros(const DatosVeredicto& d, std::vector<std::string>& r) {
    const std::string k1 = std::to_string(d.K - 1);
    // Pointers into `d.probadas`, kept in its order: front() is the strongest row beyond every
    // member. They hold as long as `d` is left unchanged.
    std::vector<const FilaVeredicto*> mas;
    for (const FilaVeredicto& f : d.probadas)
        if (Mayor(f) <= 0.05) mas.push_back(&f);
    std::string s = "Of those, ";
    if (mas.empty())
        s += "none has beyond <= 0.05 (no row is more than some " + k1 +
             " of its variants make with any partner by chance)";
    else
        s += FilasAgrupadas(mas.size()) + (mas.size() == 1 ? " is" : " are") + " beyond every member of " + k1 +
             " variables (beyond <= 0.05: more than any " + k1 +
             " of the row's variants make with any partner by chance), the strongest " + mas.front()->etiqueta +
             " (beyond " + TextoG(Mayor(*mas.front())) + ")";
    // The subtraction is unsigned, so `probadas` must not hold more rows than `significativas`.
    // With 120 significant and 100 tested rows the text says 20 not tested; a significant row that
    // FilasVeredicto skipped for a NaN figure is among them.
    const std::uint64_t sinProbar = d.significativas - d.probadas.size();
    if (sinProbar > 0) s += "; " + FilasAgrupadas(sinProbar) + " not tested";
    r.push_back(s + ".");
    // An empty string means that no set of that kind explains a row, and its sentence is then left
    // out.
    const std::string solas = ExplicadasPor(d, true), juntas = ExplicadasPor(d, false);
    if (!solas.empty())
        r.push_back("Explained by a variant's own effect (p_given > 0.05 in every member that holds it): " + solas +
                    ".");
    if (!juntas.empty())
        r.push_back("Explained by the joint effect of several variants, with any interaction among them "
                    "(p_given > 0.05 in every member that holds them all): " + juntas + ".");
    // A caution on the reading of the rows just named, so it appears only when there are some.
    if (!mas.empty())
        r.push_back("Beyond every " + k1 + " does not say that the " + std::to_string(d.K) +
                    " variants interact: a pair interaction and an independent effect of another variant give it "
                    "too.");
}


// "rs7 (622 rows), rs9 (3 rows)": the variants whose own effect explains
// their rows, most rows first.
std::string Explicadas(const DatosVeredicto& d) {
    // Pairs only: the loop reads two figures per row and takes `pDado[k]` as the figure of `v[k]`.
    // A row with p_given (0.3, 0.2) counts for both its variants, one with (0.3, 0.01) for the
    // first alone.
    std::map<std::int32_t, std::pair<std::uint64_t, std::size_t>> cuenta;  // v -> rows, first place
    for (std::size_t i = 0; i < d.probadas.size(); ++i)
        for (std::size_t k = 0; k < 2; ++k)
            if (Mas5(d.probadas[i].pDado[k])) {
                // The starting pair is used only on the variant's first row; later rows raise the
                // count and leave the first place as it was.
                auto& c = cuenta.try_emplace(d.probadas[i].v[k], 0, i).first->second;
                ++c.first;
            }
    std::vector<std::pair<std::int32_t, std::pair<std::uint64_t, std::size_t>>> orden(cuenta.begin(), cuenta.end());
    std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) {
        return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
    });
    std::string r;
    for (std::size_t i = 0; i < orden.size() && i < kNombrados; ++i)
        r += (i > 0 ? ", " : "") + d.nombre(orden[i].first) + " (" + Filas(orden[i].second.first) + ")";
    if (orden.size() > kNombrados)
        r += " and " + std::to_string(orden.size() - kNombrados) + " more variants";
    return r;
}

// The rows of beyond <= 0.05 by p_add: interactions, two effects, and those
// not tested against the two effects.
std::string MasAlla(const std::vector<const FilaVeredicto*>& mas) {
    // Strongest row and count of each class: 0 interaction, 1 no more than two effects, 2 without
    // p_add. Since `mas` runs strongest first, the first row met in a class is the one to name.
    const FilaVeredicto* primera[3] = {};
    std::uint64_t n[3] = {};
    for (const FilaVeredicto* f : mas) {
        // NaN has to be tested first: it fails `<= 0.05` and would otherwise be reported as two
        // single-variable effects. Values of 0.003, 0.4 and NaN fall in classes 0, 1 and 2.
        const int k = std::isnan(f->pAdd) ? 2 : f->pAdd <= 0.05 ? 0 : 1;
        ++n[k];
        if (!primera[k]) primera[k] = f;
    }
    std::vector<std::string> partes;
    const auto es = [](std::uint64_t x) { return Filas(x) + (x == 1 ? " is " : " are "); };
    if (n[0] > 0)
        partes.push_back(es(n[0]) + "interaction: stronger than both variants' own effects together (p_add <= 0.05), "
                         "the strongest " + primera[0]->etiqueta + " (p_add " + TextoG(primera[0]->pAdd) + ")");
    if (n[1] > 0)
        partes.push_back(es(n[1]) + "no more than two single-variable effects together (p_add > 0.05), the strongest " +
                         primera[1]->etiqueta + " (p_add " + TextoG(primera[1]->pAdd) + ")");
    if (n[2] > 0)
        partes.push_back(es(n[2]) + "beyond either variant, not tested against the two effects, the strongest " +
                         primera[2]->etiqueta + " (" + primera[2]->sinPAdd + ")");
    // The caller passes a non-empty `mas`, so at least one class has a part and the sentence is
    // never bare.
    std::string r = "Of these, ";
    for (std::size_t i = 0; i < partes.size(); ++i) r += (i > 0 ? "; " : "") + partes[i];
    return r + ".";
}

}  // namespace

// The cases go from the least to the most known: no significant row, test not run, more than two
// variables, pairs. Each of the first three returns, so the code below them may assume pairs with
// a test that was run.
std::vector<std::string> RedactarVeredicto(const DatosVeredicto& d) {
    std::vector<std::string> r;
    const std::string nivel = "the family-wise 5% level (" + d.criterio + " <= 0.05)";
    const std::string sinPrueba =
        "The partner test was not run: " + d.orden + " tells for every significant row whether it is more than " +
        (d.K > 2 ? "the effect of " + std::to_string(d.K - 1) + " of its variants." : "the effect of one of its variants.");
    // Even without significant rows the reader is told that the test was not run, so its absence
    // is not taken for a result.
    if (d.significativas == 0) {
        r.push_back("Nothing in this run is significant: no row reaches " + nivel + ".");
        if (!d.ejecutada) r.push_back(sinPrueba);
        return r;
    }
    r.push_back((d.K > 2 ? FilasAgrupadas(d.significativas) : Filas(d.significativas)) +
                (d.significativas == 1 ? " reaches " : " reach ") + nivel + ".");
    if (!d.ejecutada) {
        r.push_back(sinPrueba);
        return r;
    }
    if (d.K > 2) {
        VeredictoMiembros(d, r);
        return r;
    }
    // The same condition as in FilasVeredicto decides who is beyond. With NaN kept out, a tested
    // pair is either in this list or has at least one figure above 0.05, and so appears under
    // Explicadas.
    std::vector<const FilaVeredicto*> mas;
    for (const FilaVeredicto& f : d.probadas)
        if (Mayor(f) <= 0.05) mas.push_back(&f);
    std::string s = "Of those, ";
    if (mas.empty())
        s += "none has beyond <= 0.05 (no row is stronger than one of its variants makes with any partner by chance)";
    else
        s += Filas(mas.size()) + (mas.size() == 1 ? " has" : " have") +
             " beyond <= 0.05 (stronger than either variant makes with any partner by chance), the strongest " +
             mas.front()->etiqueta + " (beyond " + TextoG(Mayor(*mas.front())) + ")";
    const std::uint64_t sinProbar = d.significativas - d.probadas.size();
    if (sinProbar > 0)
        s += "; " + Filas(sinProbar) + " not tested" + (d.masMiembros.empty() ? "" : " (" + d.masMiembros + " tests them)");
    r.push_back(s + ".");
    const std::string explicadas = Explicadas(d);
    if (!explicadas.empty())
        r.push_back("Explained by a variant's own effect (p_given > 0.05): " + explicadas + ".");
    if (!mas.empty()) r.push_back(MasAlla(mas));
    return r;
}

std::vector<FilaVeredicto> FilasVeredicto(
    const std::vector<FilaInforme>& filas, const SeleccionCompaneros& sel, const FigurasCompaneros& fig,
    const std::function<std::string(const FilaInforme&)>& etiqueta,
    const std::function<std::pair<double, std::string>(const FilaInforme&)>& aditivo) {
    // Rows are taken in the order of `sel.filas`, whose entries are indices into `filas`; that
    // order becomes the "strongest first" of the verdict.
    std::vector<FilaVeredicto> r;
    for (const std::size_t i : sel.filas) {
        const FilaInforme& f = filas[i];
        FilaVeredicto x;
        x.pDado = fig.PDado(f);
        // A row lacking even one figure cannot be judged against all its members, so it is left
        // out before any label is made.
        if (std::any_of(x.pDado.begin(), x.pDado.end(), [](double p) { return std::isnan(p); })) continue;
        x.etiqueta = etiqueta(f);
        x.v.assign(f.X.begin(), f.X.begin() + fig.K());
        // `aditivo` is asked only for pairs beyond both variants, the only rows whose p_add
        // MasAlla reads. In the others `pAdd` keeps its default 0, which does not mean a
        // significant result; widening MasAlla to more rows requires widening this condition too.
        if (Mayor(x) <= 0.05 && fig.K() == 2) std::tie(x.pAdd, x.sinPAdd) = aditivo(f);
        x.explican = ExplicanFila(f, fig.K(), x.pDado);
        r.push_back(std::move(x));
    }
    return r;
}

}  // namespace trvx
