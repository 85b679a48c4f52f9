/*
 * Works out, for the family-wise significant rows of a report, whether a row is more than its
 * members make with any partner. SeleccionarCompaneros picks the rows and members,
 * PrepararCompaneros reads, completes or rebuilds partners.tsv for those members, and
 * FigurasCompaneros turns the file into one p_given for each member of a row. ExplicanPosiciones
 * and LineasCompaneros then interpret and describe those figures. Member k of a row leaves out
 * position K - 1 - k throughout, and rows are looked up by their reading order.
 */
#include "informe/cifras/CompanerosInforme.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "control/ErrorFatal.h"
#include "informe/cifras/Significacion.h"
#include "informe/corrida/CorridaInforme.h"
#include "reparto/PuntoControl.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

// The string is built from the length that EscribirG returns, not from a terminator.
std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

std::string Plural(std::uint64_t n, const char* uno, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

std::string Corrida(std::int32_t N, std::uint64_t semilla) {
    return std::to_string(N) + " permutations, seed " + std::to_string(semilla);
}

}  // namespace

// The permutations decide when they are given. Otherwise the Bonferroni figure is printed and read
// back before the comparison, so the decision matches the figure as the reader sees it; a figure
// that cannot be read back counts as not significant.
bool SignificativaFamilia(double minZ2, std::int32_t S, double pruebas, const MaximosPermutados* perm) {
    if (perm) return perm->Familiar5(minZ2);
    const auto impreso = LeerFigura(TextoG(ValorPBonferroni(ValorPConjunto(minZ2, S), pruebas)));
    return impreso && *impreso <= 0.05;
}

// Divides the default by 3 for each variable beyond two, since one more variable in a member
// triples its genotype tuples: K = 2 keeps the whole default, K = 4 a ninth of it, rounded down at
// each step.
std::int64_t MiembrosPorDefecto(int K) {
    std::int64_t r = kMiembrosCompaneros;
    for (int k = 2; k < K; ++k) r /= 3;
    return r;
}

// Leaving out position K - 1 - k gives the members in lexicographic order: for K = 3, k = 0, 1, 2
// hold positions (0,1), (0,2), (1,2). The tuple reads the groups, which must be 1 to 3, as base-3
// digits with the first variable highest: groups (2,3) give 1 x 3 + 2 = 5.
MiembroFila MiembroDeFila(const FilaInforme& f, int K, int k) {
    MiembroFila m;
    const int fuera = K - 1 - k;
    for (int i = 0; i < K; ++i) {
        if (i == fuera) continue;
        m.variables.push_back(f.X[static_cast<std::size_t>(i)]);
        m.tupla = m.tupla * 3 + static_cast<std::size_t>(f.G[static_cast<std::size_t>(i)] - 1);
    }
    return m;
}

// Takes the rows in the order given, so the strongest claim the member budget first.
// `significativas` counts the rows passed over too, and `miembros` comes out sorted and distinct
// because it is copied from a set.
SeleccionCompaneros SeleccionarCompaneros(const std::vector<FilaInforme>& filas,
                                          const std::function<bool(const FilaInforme&)>& significativa,
                                          std::int64_t maxMiembros, int K) {
    SeleccionCompaneros s;
    s.maxMiembros = maxMiembros;
    s.K = K;
    std::set<Miembro> contados;
    std::vector<Miembro> fila;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (!significativa(filas[i])) continue;
        ++s.significativas;
        fila.clear();
        for (int k = 0; k < K; ++k) {
            Miembro m = MiembroDeFila(filas[i], K, k).variables;
            // Only members that are new to the selection cost anything, and one that occurs twice
            // in the same row is counted once.
            if (!contados.count(m) && std::find(fila.begin(), fila.end(), m) == fila.end()) fila.push_back(std::move(m));
        }
        // A row that does not fit is passed over whole, but the scan goes on, as a later row may
        // need fewer new members. With K = 2 and a limit of 3, rows (1,2), (3,4), (1,3) keep the
        // first and the third: the second would make 4 members, the third makes 3.
        if (static_cast<std::int64_t>(contados.size() + fila.size()) > maxMiembros) continue;
        s.filas.push_back(i);
        contados.insert(fila.begin(), fila.end());
    }
    s.miembros.assign(contados.begin(), contados.end());
    return s;
}

void ExigirMismasEntradas(const std::string& ruta, const std::vector<std::string>& entradas,
                          const std::vector<std::string>& huella, const std::string& que) {
    // The lines must match in content and in order; when DiferenciaHuellas finds nothing to name,
    // a general phrase takes its place in the message.
    if (entradas == huella) return;
    const std::string diferencia = DiferenciaHuellas(entradas, huella, que);
    throw ErrorFatal("", ruta + " belongs to other inputs: " +
                             (diferencia.empty() ? "its input lines differ" : diferencia) +
                             "; run trvx report --partners N again for these inputs, or remove the file");
}

// With 0 permutations this only reads: a missing file gives nullopt and one of another K or other
// inputs is an error. With permutations asked for, the same mismatches, or another N or seed,
// discard the old figures and build the file afresh, with the reason in `aviso`.
std::optional<FicheroCompaneros> PrepararCompaneros(const std::string& ruta, const std::vector<std::string>& huella,
                                                    const std::vector<Miembro>& miembros,
                                                    const OpcionesCompaneros& o, const CalculoCompaneros& calcular,
                                                    std::string& aviso, bool* deNuevo, int K) {
    aviso.clear();
    if (deNuevo) *deNuevo = false;
    const bool presente = PresenteEnCorrida(ruta);
    const auto otroTamano = [&](const FicheroCompaneros& f) {
        return ruta + " is of a scan of " + std::to_string(f.tamano) + " variables (K = " + std::to_string(f.tamano) +
               "), this run of " + std::to_string(K);
    };
    if (o.permutaciones == 0) {
        if (!presente) return std::nullopt;
        FicheroCompaneros f = LeerFicheroCompaneros(ruta);
        if (f.tamano != K)
            throw ErrorFatal("", otroTamano(f) + "; run trvx report --partners N again for this run, or remove the file");
        ExigirMismasEntradas(ruta, f.entradas, huella, "the partners file");
        return f;
    }
    std::optional<FicheroCompaneros> antes;
    if (presente) {
        FicheroCompaneros f = LeerFicheroCompaneros(ruta);
        if (f.tamano != K)
            aviso = ruta + " was of a scan of " + std::to_string(f.tamano) + " variables; built afresh";
        else if (f.entradas != huella)
            aviso = ruta + " belonged to other inputs; built afresh";
        else if (f.permutaciones != o.permutaciones || f.semilla != o.semilla)
            aviso = ruta + " was of " + Corrida(f.permutaciones, f.semilla) + "; built afresh";
        else
            antes = std::move(f);
        // Set only when a file was there and its figures could not be used; with no file at all it
        // stays false.
        if (deNuevo) *deNuevo = !antes;
    }
    FicheroCompaneros nuevo;
    nuevo.permutaciones = o.permutaciones;
    nuevo.semilla = o.semilla;
    nuevo.tamano = K;
    nuevo.entradas = huella;
    std::vector<Miembro> faltan;
    for (const Miembro& x : miembros)
        if (!antes || !BuscarMiembro(*antes, x)) faltan.push_back(x);
    // Counted now because `antes` is moved from in the union below.
    const std::size_t guardadas = antes ? antes->maximos.size() : 0;
    const std::string hechas = "partners (" + Corrida(o.permutaciones, o.semilla) + "): " +
                               (K == 2 ? Plural(faltan.size(), "variable", "variables")
                                       : Plural(faltan.size(), "member", "members") + " of " +
                                             std::to_string(K - 1) + " variables") +
                               " swept";
    // Nothing is missing, so the file is returned as read and is not written again. Without a
    // usable file the code goes on even when no member is asked for, and writes one that holds no
    // members.
    if (antes && faltan.empty()) {
        aviso = hechas + ", all " + std::to_string(miembros.size()) + " members found in " + ruta;
        return antes;
    }
    if (!faltan.empty()) nuevo.maximos = calcular(faltan);
    const std::size_t cuantas = GruposMiembro(static_cast<std::size_t>(K - 1)) * static_cast<std::size_t>(o.permutaciones);
    // Checked before anything is written, so a result of the wrong shape cannot replace the file.
    // Each member needs N figures for each of its genotype tuples, and K - 2 entries in `otras`.
    if (nuevo.maximos.size() != faltan.size() ||
        std::any_of(nuevo.maximos.begin(), nuevo.maximos.end(),
                    [&](const MaximosCompanero& m) {
                        return m.maximos.size() != cuantas || m.otras.size() + 2 != static_cast<std::size_t>(K);
                    }))
        throw ErrorFatal("", "the partner sweeps gave figures of other shape than asked");
    FicheroCompaneros r = antes ? UnirCompaneros(std::move(*antes), std::move(nuevo)) : std::move(nuevo);
    EscribirCompaneros(ruta, r);
    aviso += (aviso.empty() ? "" : "; ") + hechas +
             (guardadas > 0 ? ", " + std::to_string(guardadas) + " kept from the file" : std::string()) + "; " +
             ruta + " written";
    return r;
}

// `seleccion.filas` holds places in `filas`, so both must come from the same ranked vector. The
// maxima of a member and tuple are prepared once and kept in `porMiembro`, since many rows can
// share them.
FigurasCompaneros::FigurasCompaneros(const FicheroCompaneros& f, const std::vector<FilaInforme>& filas,
                                     const SeleccionCompaneros& seleccion)
    : n_(f.permutaciones), semilla_(f.semilla), k_(f.tamano) {
    // p_given of a member is p_fwer against the N figures of its (m, G).
    std::map<std::pair<Miembro, std::size_t>, MaximosPermutados> porMiembro;
    const auto N = static_cast<std::ptrdiff_t>(f.permutaciones);
    const auto pDado = [&](const MiembroFila& x, double minZ2) {
        const MaximosCompanero* m = BuscarMiembro(f, x.variables);
        // NaN stands for a figure the file cannot give; it marks the row as incomplete and is
        // carried through the later lookups.
        if (!m || x.tupla >= m->Grupos()) return std::numeric_limits<double>::quiet_NaN();
        auto it = porMiembro.find({x.variables, x.tupla});
        if (it == porMiembro.end()) {
            // The figures lie in blocks of N, one block for each tuple: tuple 5 with N = 1000
            // takes figures 5000 to 5999.
            const auto ini = m->maximos.begin() + static_cast<std::ptrdiff_t>(x.tupla) * N;
            it = porMiembro.emplace(std::make_pair(x.variables, x.tupla), MaximosPermutados({ini, ini + N}, f.semilla))
                     .first;
        }
        return it->second.Pfwer(minZ2);
    };
    for (const std::size_t i : seleccion.filas) {
        const FilaInforme& fila = filas[i];
        std::vector<double> p(static_cast<std::size_t>(k_));
        std::vector<MiembroFila> miembros;
        for (int k = 0; k < k_; ++k) {
            miembros.push_back(MiembroDeFila(fila, k_, k));
            p[static_cast<std::size_t>(k)] = pDado(miembros.back(), fila.clave);
        }
        // A variable's own figure: the smallest among the members that hold
        // it; the strongest row comes first.
        for (int j = 0; j < k_; ++j) {
            const std::int32_t v = fila.X[static_cast<std::size_t>(j)];
            double menor = std::numeric_limits<double>::infinity();
            // Member K - 1 - j is the one without position j, so it is skipped. A NaN sticks:
            // std::min returns its first argument when the comparison is false, so `menor` has to
            // stay first.
            for (int k = 0; k < k_; ++k)
                if (k != k_ - 1 - j) menor = std::isnan(p[static_cast<std::size_t>(k)]) ? NAN : std::min(menor, p[static_cast<std::size_t>(k)]);
            // emplace keeps the value already there, so a weaker row never replaces the figure of
            // a stronger one; a row whose figure is NaN leaves the place open for a later row.
            if (!std::isnan(menor)) propios_.emplace(v, menor);
        }
        ++(std::any_of(p.begin(), p.end(), [](double x) { return std::isnan(x); }) ? incompletas_ : conFiguras_);
        filas_.emplace(fila.orden, std::move(p));
    }
}

// A row that was not selected gives K NaNs, so callers can index the result without asking whether
// the row has figures.
std::vector<double> FigurasCompaneros::PDado(const FilaInforme& f) const {
    const auto it = filas_.find(f.orden);
    return it == filas_.end() ? std::vector<double>(static_cast<std::size_t>(k_), NAN) : it->second;
}

double FigurasCompaneros::Mas(const FilaInforme& f) const {
    const std::vector<double> p = PDado(f);
    double r = 0;
    for (const double x : p) {
        // NaN is returned explicitly, because std::max(r, x) would drop it and make an incomplete
        // row look complete.
        if (std::isnan(x)) return NAN;
        r = std::max(r, x);
    }
    return r;
}

double FigurasCompaneros::PPropio(std::int32_t v) const {
    const auto it = propios_.find(v);
    return it == propios_.end() ? NAN : it->second;
}

std::vector<std::vector<int>> ExplicanPosiciones(int K, const std::vector<double>& p) {
    std::vector<std::vector<int>> r;
    // An empty result therefore means either that figures are missing or that no set explains the
    // row; callers that must tell these apart look at `p`.
    if (static_cast<int>(p.size()) != K || std::any_of(p.begin(), p.end(), [](double x) { return std::isnan(x); }))
        return r;
    // Sets of positions as bit masks; member k holds S when S lacks its
    // left-out position K - 1 - k.
    const auto explica = [&](unsigned S) {
        for (int k = 0; k < K; ++k)
            if (!(S >> (K - 1 - k) & 1u) && !(p[static_cast<std::size_t>(k)] > 0.05)) return false;
        return true;
    };
    std::vector<unsigned> minimos;
    // Sizes go upwards so that the smaller sets are known before the larger ones are tested
    // against them. The full set is left out: no member holds it, so it would pass without any
    // evidence.
    for (int tam = 1; tam < K; ++tam)
        for (unsigned S = 1; S < (1u << K) - 1; ++S) {
            if (std::popcount(S) != tam || !explica(S)) continue;
            // Minimal: no smaller set inside it explains the row (the
            // larger sets of one that does explain it too).
            bool minimo = true;
            for (const unsigned T : minimos) minimo = minimo && (T & S) != T;
            if (minimo) minimos.push_back(S);
        }
    for (const unsigned S : minimos) {
        r.emplace_back();
        for (int i = 0; i < K; ++i)
            if (S >> i & 1u) r.back().push_back(i);
    }
    // Lexicographic order of the positions within one size.
    std::sort(r.begin(), r.end(), [](const std::vector<int>& a, const std::vector<int>& b) {
        // Mask order is not position order: for K = 4, {1,2} is mask 6 and {0,3} is mask 9, yet
        // {0,3} must come first.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return r;
}

// Puts variables in place of positions, keeping the order of the positions within each set.
std::vector<Miembro> ExplicanFila(const FilaInforme& f, int K, const std::vector<double>& p) {
    std::vector<Miembro> r;
    for (const std::vector<int>& x : ExplicanPosiciones(K, p)) {
        Miembro m;
        for (const int i : x) m.push_back(f.X[static_cast<std::size_t>(i)]);
        r.push_back(std::move(m));
    }
    return r;
}

std::vector<std::string> LineasCompaneros(const FigurasCompaneros& fig, const SeleccionCompaneros& sel,
                                          const std::string& criterio, const std::string& dir) {
    const std::string N = std::to_string(fig.N());
    std::vector<std::string> r;
    if (fig.K() > 2) {
        const std::string K = std::to_string(fig.K()), k1 = std::to_string(fig.K() - 1);
        r = {
            "partners.tsv: " + Corrida(fig.N(), fig.Semilla()) +
                "; T(m, G, p) = the largest min_Z2 of member m (" + k1 + " variables) with its groups G and any "
                "variable and group outside it when cases and controls are relabelled within m's joint genotypes "
                "in every study (m's own joint effect kept, with any interaction inside it; what the other "
                "variables add broken)",
            "p_given_k = (1 + the permutations whose T(m_k, G_k, p) >= the row's min_Z2) / (" + N +
                " + 1), m_k the k-th of the row's " + K + " members of " + k1 +
                " variables in lexicographic order of their positions (for a triple: variables 1 2, 1 3, 2 3); "
                "beyond = the largest of p_given_1 to p_given_" + K + ". A large p_given_k: member k's own effect "
                "explains the row. A small beyond: the row is more than any " + k1 + " of its variants make with "
                "a partner; that does not say the " + K + " variants interact: a pair interaction and an "
                "independent effect of another variant give it too",
        };
    } else {
        r = {
        "partners.tsv: " + Corrida(fig.N(), fig.Semilla()) +
            "; T(v, g, p) = the largest min_Z2 of variable v's group g with any other variable and group when "
            "cases and controls are relabelled within v's own genotypes in every study (v's own effect kept, "
            "its partners' association broken)",
        "p_given_k = (1 + the permutations whose T(v_k, g_k, p) >= the row's min_Z2) / (" + N +
            " + 1): the family-wise p of the row among the partners of its variable k; beyond = the larger of "
            "p_given_1 and p_given_2. A large p_given_k: variable k's own effect explains the row. A small "
            "beyond: the row is stronger than either variable makes with any partner by chance; two variables "
            "with effects of their own, or a partner in linkage with a causal variant, give that too",
        };
    }
    std::string cuenta = "partner figures: " + std::to_string(fig.ConFiguras()) + " of the " +
                         std::to_string(sel.significativas) + " family-wise significant rows (" + criterio +
                         " <= 0.05) have them; NA in the rows that are not significant";
    // Significant rows outside the selection are those that SeleccionarCompaneros passed over for
    // the member limit.
    const std::uint64_t pasadas = sel.significativas - sel.filas.size();
    // The limit suggested is an upper bound, as each passed row adds at most K members: 500
    // members and 3 passed pairs give 506.
    if (pasadas > 0)
        cuenta += ", in " + Plural(pasadas, "significant row", "significant rows") +
                  (sel.K > 2 ? " whose members would take the " : " whose variables would take the ") +
                  "members past " + std::to_string(sel.maxMiembros) + " (trvx report " + dir + " --partners " + N +
                  " --partners-members " +
                  std::to_string(sel.miembros.size() + static_cast<std::size_t>(sel.K) * pasadas) + " adds them)";
    // The command repeats N and the seed because PrepararCompaneros adds to a file only when both
    // match, and otherwise builds it afresh.
    if (fig.Incompletas() > 0)
        cuenta += ", in " + Plural(fig.Incompletas(), "row", "rows") +
                  (fig.K() > 2 ? " whose members" : " whose variables") + " partners.tsv lacks (trvx report " + dir + " --partners " + N + " --seed " +
                  std::to_string(fig.Semilla()) + " adds them)";
    r.push_back(cuenta);
    return r;
}

}  // namespace trvx
