#include "informe/cifras/CompanerosInforme.h"

#include <algorithm>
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

bool SignificativaFamilia(double minZ2, std::int32_t S, double pruebas, const MaximosPermutados* perm) {
    if (perm) return perm->Familiar5(minZ2);
    const auto impreso = LeerFigura(TextoG(ValorPBonferroni(ValorPConjunto(minZ2, S), pruebas)));
    return impreso && *impreso <= 0.05;
}

SeleccionCompaneros SeleccionarCompaneros(const std::vector<FilaInforme>& filas,
                                          const std::function<bool(const FilaInforme&)>& significativa,
                                          std::int64_t maxMiembros) {
    SeleccionCompaneros s;
    s.maxMiembros = maxMiembros;
    std::set<std::int32_t> contados;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (!significativa(filas[i])) continue;
        ++s.significativas;
        const std::int32_t a = filas[i].X[0], b = filas[i].X[1];
        const auto nuevos = static_cast<std::int64_t>(!contados.count(a)) + (a != b && !contados.count(b));
        if (static_cast<std::int64_t>(contados.size()) + nuevos > maxMiembros) continue;
        s.filas.push_back(i);
        contados.insert(a);
        contados.insert(b);
    }
    s.miembros.assign(contados.begin(), contados.end());
    return s;
}

std::optional<FicheroCompaneros> PrepararCompaneros(const std::string& ruta, const std::vector<std::string>& huella,
                                                    const std::vector<std::int32_t>& miembros,
                                                    const OpcionesCompaneros& o, const CalculoCompaneros& calcular,
                                                    std::string& aviso, bool* deNuevo) {
    aviso.clear();
    if (deNuevo) *deNuevo = false;
    const bool presente = PresenteEnCorrida(ruta);
    if (o.permutaciones == 0) {
        if (!presente) return std::nullopt;
        FicheroCompaneros f = LeerFicheroCompaneros(ruta);
        if (f.entradas != huella) {
            const std::string que = DiferenciaHuellas(f.entradas, huella, "the partners file");
            throw ErrorFatal("", ruta + " belongs to other inputs: " + (que.empty() ? "its input lines differ" : que) +
                                     "; run trvx report --partners N again for these inputs, or remove the file");
        }
        return f;
    }
    std::optional<FicheroCompaneros> antes;
    if (presente) {
        FicheroCompaneros f = LeerFicheroCompaneros(ruta);
        if (f.entradas != huella)
            aviso = ruta + " belonged to other inputs; built afresh";
        else if (f.permutaciones != o.permutaciones || f.semilla != o.semilla)
            aviso = ruta + " was of " + Corrida(f.permutaciones, f.semilla) + "; built afresh";
        else
            antes = std::move(f);
        if (deNuevo) *deNuevo = !antes;
    }
    FicheroCompaneros nuevo;
    nuevo.permutaciones = o.permutaciones;
    nuevo.semilla = o.semilla;
    nuevo.entradas = huella;
    std::vector<std::int32_t> faltan;
    for (const std::int32_t v : miembros)
        if (!antes || !BuscarCompanero(*antes, v)) faltan.push_back(v);
    const std::size_t guardadas = antes ? antes->maximos.size() : 0;
    const std::string hechas = "partners (" + Corrida(o.permutaciones, o.semilla) + "): " +
                               Plural(faltan.size(), "variable", "variables") + " swept";
    if (antes && faltan.empty()) {
        aviso = hechas + ", all " + std::to_string(miembros.size()) + " members found in " + ruta;
        return antes;
    }
    if (!faltan.empty()) nuevo.maximos = calcular(faltan);
    const std::size_t cuantas = 3 * static_cast<std::size_t>(o.permutaciones);
    if (nuevo.maximos.size() != faltan.size() ||
        std::any_of(nuevo.maximos.begin(), nuevo.maximos.end(),
                    [&](const MaximosCompanero& m) { return m.maximos.size() != cuantas; }))
        throw ErrorFatal("", "the partner sweeps gave figures of other shape than asked");
    FicheroCompaneros r = antes ? UnirCompaneros(std::move(*antes), std::move(nuevo)) : std::move(nuevo);
    EscribirCompaneros(ruta, r);
    aviso += (aviso.empty() ? "" : "; ") + hechas +
             (guardadas > 0 ? ", " + std::to_string(guardadas) + " kept from the file" : std::string()) + "; " +
             ruta + " written";
    return r;
}

FigurasCompaneros::FigurasCompaneros(const FicheroCompaneros& f, const std::vector<FilaInforme>& filas,
                                     const SeleccionCompaneros& seleccion)
    : n_(f.permutaciones), semilla_(f.semilla) {
    // p_given of a member is p_fwer against the N figures of its (v, g).
    std::map<std::pair<std::int32_t, int>, MaximosPermutados> porMiembro;
    const auto N = static_cast<std::ptrdiff_t>(f.permutaciones);
    const auto pDado = [&](std::int32_t v, int g, double minZ2) {
        const MaximosCompanero* m = BuscarCompanero(f, v);
        if (!m || g < 1 || g > 3) return std::numeric_limits<double>::quiet_NaN();
        auto it = porMiembro.find({v, g});
        if (it == porMiembro.end()) {
            const auto ini = m->maximos.begin() + (g - 1) * N;
            it = porMiembro.emplace(std::make_pair(v, g), MaximosPermutados({ini, ini + N}, f.semilla)).first;
        }
        return it->second.Pfwer(minZ2);
    };
    for (const std::size_t i : seleccion.filas) {
        const FilaInforme& fila = filas[i];
        std::array<double, 2> p{};
        for (std::size_t k = 0; k < 2; ++k) {
            p[k] = pDado(fila.X[k], fila.G[k], fila.clave);
            if (!std::isnan(p[k])) propios_.emplace(fila.X[k], p[k]);  // the strongest row comes first
        }
        ++(std::isnan(p[0]) || std::isnan(p[1]) ? incompletas_ : conFiguras_);
        filas_.emplace(fila.orden, p);
    }
}

std::array<double, 2> FigurasCompaneros::PDado(const FilaInforme& f) const {
    const auto it = filas_.find(f.orden);
    return it == filas_.end() ? std::array<double, 2>{NAN, NAN} : it->second;
}

double FigurasCompaneros::Mas(const FilaInforme& f) const {
    const std::array<double, 2> p = PDado(f);
    return std::isnan(p[0]) || std::isnan(p[1]) ? NAN : std::max(p[0], p[1]);
}

double FigurasCompaneros::PPropio(std::int32_t v) const {
    const auto it = propios_.find(v);
    return it == propios_.end() ? NAN : it->second;
}

std::vector<std::string> LineasCompaneros(const FigurasCompaneros& fig, const SeleccionCompaneros& sel,
                                          const std::string& criterio, const std::string& dir) {
    const std::string N = std::to_string(fig.N());
    std::vector<std::string> r = {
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
    std::string cuenta = "partner figures: " + std::to_string(fig.ConFiguras()) + " of the " +
                         std::to_string(sel.significativas) + " family-wise significant rows (" + criterio +
                         " <= 0.05) have them; NA in the rows that are not significant";
    const std::uint64_t pasadas = sel.significativas - sel.filas.size();
    if (pasadas > 0)
        cuenta += ", in " + Plural(pasadas, "significant row", "significant rows") + " whose variables would take the " +
                  "members past " + std::to_string(sel.maxMiembros) + " (trvx report " + dir + " --partners " + N +
                  " --partners-members " + std::to_string(sel.miembros.size() + 2 * pasadas) + " adds them)";
    if (fig.Incompletas() > 0)
        cuenta += ", in " + Plural(fig.Incompletas(), "row", "rows") +
                  " whose variables partners.tsv lacks (trvx report " + dir + " --partners " + N + " --seed " +
                  std::to_string(fig.Semilla()) + " adds them)";
    r.push_back(cuenta);
    return r;
}

}  // namespace trvx
