/*
 * Finds out whether report rows that beat both of their variants alone are also stronger than the
 * two effects added together. SeleccionarAditivo picks the rows and their distinct pairs,
 * PrepararAditivo gets the simulated maxima for those pairs from the additive file or from the
 * `calcular` callback, and FigurasAditivoInforme turns them into a p_add for each row.
 * LineasAditivo explains the figures and accounts for the rows that have none. The selection given
 * to the last two must be the one made from the same rows, since it holds indices into them.
 */
#include "informe/cifras/AditivoInforme.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/ErrorFatal.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/corrida/CorridaInforme.h"
#include "reparto/PuntoControl.h"

namespace trvx {

namespace {

std::string Plural(std::uint64_t n, const char* uno, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

std::string Sorteos(std::int32_t N, std::uint64_t semilla) {
    return std::to_string(N) + " draws, seed " + std::to_string(semilla);
}

}  // namespace

SeleccionAditivo SeleccionarAditivo(const std::vector<FilaInforme>& filas, const SeleccionCompaneros& sel,
                                    const FigurasCompaneros& fig, std::int64_t maximo) {
    SeleccionAditivo s;
    for (const std::size_t i : sel.filas) {
        const double mas = fig.Mas(filas[i]);
        // Written as a negation so that a NaN figure is skipped too.
        if (!(mas <= 0.05)) continue;
        // Counted before the limit applies, so masAlla covers every row beyond either variant and
        // is never less than the number of rows kept. LineasAditivo subtracts the two.
        ++s.masAlla;
        // A maximum of 0 keeps no rows, and a negative one never equals the size and so sets no
        // limit. The rows kept are the first in the order of sel.filas.
        if (static_cast<std::int64_t>(s.filas.size()) == maximo) continue;
        s.filas.push_back(i);
        s.pares.push_back({filas[i].X[0], filas[i].X[1]});
    }
    std::sort(s.pares.begin(), s.pares.end());
    // Rows with the same two variables but other genotype groups share one pair, because a pair's
    // figures cover all its groups.
    s.pares.erase(std::unique(s.pares.begin(), s.pares.end()), s.pares.end());
    return s;
}

std::optional<FicheroAditivo> PrepararAditivo(const std::string& ruta, const std::vector<std::string>& huella,
                                              const std::vector<std::array<std::int32_t, 2>>& pares,
                                              const OpcionesCompaneros& o, bool deNuevo,
                                              const CalculoAditivo& calcular, std::string& aviso) {
    // The notice is built up by appending further down, where an empty text decides whether a
    // separator is needed.
    aviso.clear();
    const bool presente = PresenteEnCorrida(ruta);
    // With no draws requested nothing is computed or written: an existing file is read and its
    // input lines are checked against the run's, and a missing one gives nullopt.
    if (o.permutaciones == 0) {
        if (!presente) return std::nullopt;
        FicheroAditivo f = LeerFicheroAditivo(ruta);
        ExigirMismasEntradas(ruta, f.entradas, huella, "the additive file");
        return f;
    }
    // Set only if the file on disk can be extended: same inputs, same number of draws, same seed,
    // and no fresh build asked for. Otherwise the file is replaced and the notice says why, since
    // figures from different draws cannot stand in one file.
    std::optional<FicheroAditivo> antes;
    if (presente) {
        FicheroAditivo f = LeerFicheroAditivo(ruta);
        if (deNuevo)
            aviso = ruta + " built afresh with partners.tsv";
        else if (f.entradas != huella)
            aviso = ruta + " belonged to other inputs; built afresh";
        else if (f.sorteos != o.permutaciones || f.semilla != o.semilla)
            aviso = ruta + " was of " + Sorteos(f.sorteos, f.semilla) + "; built afresh";
        else
            antes = std::move(f);
    }
    FicheroAditivo nuevo;
    nuevo.sorteos = o.permutaciones;
    nuevo.semilla = o.semilla;
    nuevo.entradas = huella;
    std::vector<std::array<std::int32_t, 2>> faltan;
    // Only the pairs the kept file lacks are drawn, so raising the row limit costs just the added
    // pairs.
    for (const auto& p : pares)
        if (!antes || !BuscarAditivo(*antes, p[0], p[1])) faltan.push_back(p);
    // Taken now because *antes is moved from before the notice needs the count.
    const std::size_t guardados = antes ? antes->pares.size() : 0;
    const std::string hechos = "additive (" + Sorteos(o.permutaciones, o.semilla) + "): " +
                               Plural(faltan.size(), "pair", "pairs") + " drawn and swept";
    // Nothing new to draw, so the file is left untouched. Without a kept file the code goes on
    // even for an empty list of pairs and writes a file that has none.
    if (antes && faltan.empty()) {
        aviso = hechos + ", all " + std::to_string(pares.size()) + " pairs found in " + ruta;
        return antes;
    }
    if (!faltan.empty()) nuevo.pares = calcular(faltan);
    // Two variants with three genotype groups each, one maximum per draw: 6000 values for 1000
    // draws.
    const std::size_t cuantas = 6 * static_cast<std::size_t>(o.permutaciones);
    // Each pair must bring either all its maxima or a reason and no maxima. The constructor below
    // indexes the maxima without further tests, so a wrong shape has to stop here, before it is
    // merged and written.
    if (nuevo.pares.size() != faltan.size() ||
        std::any_of(nuevo.pares.begin(), nuevo.pares.end(), [&](const FigurasAditivo& p) {
            return p.razon.empty() ? p.maximos.size() != cuantas : !p.maximos.empty();
        }))
        throw ErrorFatal("", "the additive sweeps gave figures of other shape than asked");
    FicheroAditivo r = antes ? UnirAditivo(std::move(*antes), std::move(nuevo)) : std::move(nuevo);
    EscribirAditivo(ruta, r);
    aviso += (aviso.empty() ? "" : "; ") + hechos +
             (guardados > 0 ? ", " + std::to_string(guardados) + " kept from the file" : std::string()) + "; " + ruta +
             " written";
    return r;
}

FigurasAditivoInforme::FigurasAditivoInforme(const FicheroAditivo* f, const std::vector<FilaInforme>& filas,
                                             const SeleccionAditivo& sel) {
    // Without a file no row gets a figure, and PAdd answers NaN for all of them.
    if (!f) return;
    leido_ = true;
    n_ = f->sorteos;
    semilla_ = f->semilla;
    const auto N = static_cast<std::size_t>(f->sorteos);
    for (const std::size_t i : sel.filas) {
        const FilaInforme& fila = filas[i];
        const FigurasAditivo* p = BuscarAditivo(*f, fila.X[0], fila.X[1]);
        // Groups outside 1 to 3 would point outside the six blocks of maxima, so such a row counts
        // as lacking its figures, like one whose pair is not in the file.
        if (!p || fila.G[0] < 1 || fila.G[0] > 3 || fila.G[1] < 1 || fila.G[1] > 3) {
            ++faltan_;
            continue;
        }
        if (!p->razon.empty()) {
            ++sinAjuste_;
            // Keeps the address of the text, not a copy, so the FicheroAditivo must outlive this
            // object and stay unchanged.
            razones_.emplace(fila.orden, &p->razon);
            continue;
        }
        // T_add(b): the larger of the two members' figures; NaN only when both are.
        std::vector<double> T(N);
        // Blocks 0 to 2 are the first variant's groups and 3 to 5 the second's. With N = 1000 and
        // groups (2, 3), a = 1000 and b = 5000, so the second block ends at 6000, the full length.
        const std::size_t a = static_cast<std::size_t>(fila.G[0] - 1) * N,
                          b = static_cast<std::size_t>(2 + fila.G[1]) * N;
        for (std::size_t j = 0; j < N; ++j) {
            const double x = p->maximos[a + j], y = p->maximos[b + j];
            T[j] = std::isnan(x) ? y : std::isnan(y) ? x : std::max(x, y);
        }
        // Uses the same p-value rule as the permutations: a draw that is NaN for both variants
        // stays in the denominator but never counts as reaching the row.
        pAdd_.emplace(fila.orden, MaximosPermutados(T, f->semilla).Pfwer(fila.clave));
        ++conFiguras_;
    }
}

double FigurasAditivoInforme::PAdd(const FilaInforme& f) const {
    const auto it = pAdd_.find(f.orden);
    return it == pAdd_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

// Null for a row whose pair was fitted or was never looked up. A non-null result points into the
// additive file's data.
const std::string* FigurasAditivoInforme::Razon(const FilaInforme& f) const {
    const auto it = razones_.find(f.orden);
    return it == razones_.end() ? nullptr : it->second;
}

std::vector<std::string> LineasAditivo(const FigurasAditivoInforme& fig, const SeleccionAditivo& sel,
                                       std::int64_t maximo, const std::string& dir) {
    std::vector<std::string> r;
    const std::string orden = "trvx report " + dir + " --partners N";
    if (fig.Leido())
        r.push_back("additive.tsv: " + Sorteos(fig.N(), fig.Semilla()) +
                    "; T_add(b) = the larger of T_b(v_1, g_1) and T_b(v_2, g_2), T_b(v, g) the largest min_Z2 of "
                    "variable v's group g with any other variable and group when, in every study, the case labels "
                    "are drawn from the logistic model of the row's two variants' genotypes as factors, additive on "
                    "the log-odds scale, with no interaction term (the studies keep their case counts)");
    r.push_back("p_add = (1 + the draws whose T_add(b) >= the row's min_Z2) / (N + 1), in the rows beyond either "
                "variant (beyond <= 0.05). A small p_add: the row is stronger than the two variants' effects add up "
                "to. A large one: no more than two effects that add up, which is absence of evidence, not proof. "
                "Close neighbours in linkage can give a small p_add by tagging one causal variant together (--gap); "
                "p_add is not corrected over rows");
    std::string cuenta = "additive figures: " + std::to_string(fig.ConFiguras()) + " of the " +
                         std::to_string(sel.masAlla) + " rows beyond either variant have them; NA in the rows that are not beyond either variant";
    // Rows left out by the limit: 12 beyond either variant with a limit of 10 leaves 2, and the
    // line then suggests --additive-rows 12.
    const std::uint64_t pasadas = sel.masAlla - sel.filas.size();
    if (pasadas > 0)
        cuenta += ", in " + Plural(pasadas, "row", "rows") + " past the strongest " + std::to_string(maximo) + " (" +
                  orden + " --additive-rows " + std::to_string(sel.masAlla) + " adds them)";
    // The remaining clauses give the other causes of an NA. This one applies only without the
    // file; the next two count rows that were looked up in it.
    if (!fig.Leido() && !sel.filas.empty())
        cuenta += ", in the " + Plural(sel.filas.size(), "row", "rows") + " to test, without additive.tsv (" + orden +
                  " makes it)";
    if (fig.SinAjuste() > 0)
        cuenta += ", in " + Plural(fig.SinAjuste(), "row", "rows") +
                  " whose two variants' model has no fit or whose draws failed (additive.tsv gives each pair's reason)";
    if (fig.Faltan() > 0)
        cuenta += ", in " + Plural(fig.Faltan(), "row", "rows") + " whose pairs additive.tsv lacks (trvx report " +
                  dir + " --partners " + std::to_string(fig.N()) + " --seed " + std::to_string(fig.Semilla()) +
                  " adds them)";
    r.push_back(cuenta);
    return r;
}

}  // namespace trvx
