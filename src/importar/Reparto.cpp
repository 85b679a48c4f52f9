/*
 * Divides the individuals into studies and, within each, into cases (F), controls (C) and filter
 * controls (CF), held as positions in the data. RepartirIndividuos has AsignarEstudios give
 * everyone a study or kSinEstudio, sorts those with a study into F and C, moves filter controls
 * from C to CF by list or by draw, and finally checks that no group a run needs is empty. The
 * order matters: both moves take from a filled C, and ComprobarEstudios judges what they leave.
 */
#include "importar/Reparto.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <unordered_map>

#include "control/ErrorFatal.h"

namespace trvx {

namespace {

constexpr std::int32_t kSinEstudio = -1;

// A uniform draw from 0..limite-1 by rejection, the same on every platform.
std::uint64_t Acotado(std::mt19937_64& g, std::uint64_t limite) {
    // tope is the largest multiple of limite that fits: for 10 it is 18446744073709551610, and the
    // six values from there up are drawn again, since keeping them would favour 0 to 5. limite
    // must not be 0.
    const std::uint64_t tope = std::numeric_limits<std::uint64_t>::max() -
                               std::numeric_limits<std::uint64_t>::max() % limite;
    for (;;) {
        const std::uint64_t x = g();
        if (x < tope) return x % limite;
    }
}

// Drops the clusters that name no individual of the data (a cluster file
// may cover more individuals than the data) and renumbers the others in
// their order; `presentes[k]` counts the individuals of cluster k.
void QuitarAgrupacionesAusentes(const std::vector<std::int64_t>& presentes, std::vector<std::int32_t>& estudio,
                                Reparto& r) {
    // Maps old index to new: presentes 3, 0, 2 gives 0, kSinEstudio, 1.
    std::vector<std::int32_t> nuevo(presentes.size(), kSinEstudio);
    std::vector<EstudioImportado> quedan;
    for (std::size_t k = 0; k < presentes.size(); ++k) {
        if (presentes[k] == 0) {
            r.agrupacionesAusentes.push_back(r.estudios[k].nombre);
            continue;
        }
        nuevo[k] = static_cast<std::int32_t>(quedan.size());
        quedan.push_back(std::move(r.estudios[k]));
    }
    r.estudios = std::move(quedan);
    for (auto& k : estudio)
        if (k != kSinEstudio) k = nuevo[static_cast<std::size_t>(k)];
}

// Study of every individual (kSinEstudio: left out), counting the reasons.
std::vector<std::int32_t> AsignarEstudios(const std::vector<Individuo>& ind, const OpcionesReparto& o, Reparto& r) {
    std::vector<std::int32_t> estudio(ind.size(), 0);
    std::unordered_map<std::string, std::int32_t> deIid;
    if (o.agrupaciones) {
        std::unordered_map<std::string, std::int32_t> deNombre;
        for (const auto& e : *o.agrupaciones) {
            // The size is taken before the insertion, so a new name gets the next index, the same
            // as its place in r.estudios: A, B, A gives 0, 1, 0.
            const auto [it, nuevo] = deNombre.emplace(e.valor, static_cast<std::int32_t>(deNombre.size()));
            if (nuevo) r.estudios.push_back(EstudioImportado{e.valor, {}, {}, {}});
            deIid.emplace(e.iid, it->second);
        }
    } else {
        r.estudios.push_back(EstudioImportado{});
    }
    std::vector<std::int64_t> presentes(r.estudios.size(), 0);
    for (std::size_t i = 0; i < ind.size(); ++i) {
        const bool tiene = ind[i].fenotipo == "1" || ind[i].fenotipo == "2";
        std::int32_t k = 0;
        if (o.agrupaciones) {
            const auto it = deIid.find(ind[i].iid);
            k = it == deIid.end() ? kSinEstudio : it->second;
        }
        // Counted before the phenotype matters, so a cluster whose individuals all lack one still
        // counts as present and is later refused for having no cases instead of vanishing.
        if (k != kSinEstudio) ++presentes[static_cast<std::size_t>(k)];
        // Someone with neither phenotype nor cluster counts under sinFenotipo only, so the two
        // reasons add up to the number left out.
        if (!tiene) {
            ++r.sinFenotipo;
            k = kSinEstudio;
        } else if (k == kSinEstudio) {
            ++r.sinAgrupacion;
        }
        estudio[i] = k;
    }
    if (o.agrupaciones) {
        std::int64_t encontrados = 0;
        for (const auto n : presentes) encontrados += n;
        r.agrupadosAusentes = static_cast<std::int64_t>(o.agrupaciones->size()) - encontrados;
        QuitarAgrupacionesAusentes(presentes, estudio, r);
    }
    return estudio;
}

void ApartarPorLista(const std::vector<Individuo>& ind, const std::vector<std::int32_t>& estudio,
                     const OpcionesReparto& o, Reparto& r) {
    std::unordered_map<std::string, std::uint32_t> posicion;
    for (std::size_t i = 0; i < ind.size(); ++i) posicion.emplace(ind[i].iid, static_cast<std::uint32_t>(i));
    std::vector<bool> apartado(ind.size(), false);
    for (const auto& e : *o.controlesFiltro) {
        const auto it = posicion.find(e.iid);
        std::string falta;
        // The order of the tests matters: it->second may be read only once the IID was found, and
        // the last case is left for controls without a cluster.
        if (it == posicion.end())
            falta = "is not in " + o.origen;
        else if (ind[it->second].fenotipo != "1")
            falta = "is not a control";
        else if (estudio[it->second] == kSinEstudio)
            falta = "is a control in no study (no cluster)";
        if (!falta.empty())
            throw ErrorFatal("", o.rutaControlesFiltro + " line " + std::to_string(e.linea) + ": IID " + e.iid +
                                     " " + falta);
        // A flag, so an IID listed twice enters CF once.
        apartado[it->second] = true;
    }
    for (auto& est : r.estudios) {
        std::vector<std::uint32_t> quedan;
        for (const std::uint32_t i : est.C) (apartado[i] ? est.CF : quedan).push_back(i);
        est.C = std::move(quedan);
    }
}

void ApartarPorCuota(const OpcionesReparto& o, Reparto& r) {
    std::mt19937_64 g(o.semilla);
    for (auto& est : r.estudios) {
        const auto n = static_cast<std::uint32_t>(est.C.size());
        // Rounds to the nearest, halves up: 0.25 of 10 controls is 3. A small study may round to
        // none or to all of its controls, which ComprobarEstudios then refuses.
        const auto m = static_cast<std::uint32_t>(std::llround(*o.cuotaFiltro * n));
        // One value of g seeds each study's draw, so the size of one study does not alter the draw
        // in the next.
        std::vector<std::uint32_t> elegidas = SortearPosiciones(n, m, g());
        std::vector<std::uint32_t> quedan;
        std::size_t s = 0;
        for (std::uint32_t p = 0; p < n; ++p) {
            // elegidas is sorted, so one pass with the cursor s splits C and keeps the data's
            // order in both parts.
            if (s < elegidas.size() && elegidas[s] == p) {
                est.CF.push_back(est.C[p]);
                ++s;
            } else {
                quedan.push_back(est.C[p]);
            }
        }
        est.C = std::move(quedan);
    }
}

void ComprobarEstudios(const OpcionesReparto& o, const Reparto& r) {
    const bool filtro = o.controlesFiltro || o.cuotaFiltro;
    const std::string fuente = o.agrupaciones ? o.rutaAgrupaciones : o.origen;
    // Only a cluster file can leave no study: every cluster it names may lie
    // outside the data, or it may name none.
    if (r.estudios.empty())
        throw ErrorFatal("", fuente + ": names no individual of " + o.origen + "; there is no study");
    for (std::size_t k = 0; k < r.estudios.size(); ++k) {
        const auto& e = r.estudios[k];
        std::string falta;
        if (e.F.empty())
            falta = "has no cases";
        else if (e.C.empty())
            falta = filtro ? "has no controls besides its filter controls" : "has no controls";
        else if (filtro && e.CF.empty())
            falta = "has no filter controls";
        if (!falta.empty()) throw ErrorFatal("", fuente + ": " + NombreEstudio(r.estudios, k) + " " + falta);
    }
}

}  // namespace

std::string NombreEstudio(const std::vector<EstudioImportado>& e, std::size_t k) {
    std::string t = "study " + std::to_string(k + 1);
    if (!e[k].nombre.empty()) t += " (cluster " + e[k].nombre + ")";
    return t;
}

std::vector<std::uint32_t> SortearPosiciones(std::uint32_t n, std::uint32_t m, std::uint64_t semilla) {
    std::mt19937_64 g(semilla);
    std::vector<std::uint32_t> p(n);
    std::iota(p.begin(), p.end(), 0u);
    m = std::min(m, n);
    // Shuffles only the first m places. With n = 5, m = 2 and draws 3 and 0, p becomes 3 1 2 0 4
    // and the result is 1, 3. As i < m <= n, the limit n - i is at least 1.
    for (std::uint32_t i = 0; i < m; ++i) std::swap(p[i], p[i + Acotado(g, n - i)]);
    p.resize(m);
    std::sort(p.begin(), p.end());
    return p;
}

Reparto RepartirIndividuos(const std::vector<Individuo>& ind, const OpcionesReparto& o) {
    // Positions are held in 32 bits, study sizes in the 32-bit lines 7 to 9.
    if (ind.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ErrorFatal("", o.origen + ": more individuals than study files can hold");
    Reparto r;
    const std::vector<std::int32_t> estudio = AsignarEstudios(ind, o, r);
    for (std::size_t i = 0; i < ind.size(); ++i) {
        if (estudio[i] == kSinEstudio) continue;
        // Whoever has a study has phenotype 1 or 2, so what is not 2 is a control.
        auto& e = r.estudios[static_cast<std::size_t>(estudio[i])];
        (ind[i].fenotipo == "2" ? e.F : e.C).push_back(static_cast<std::uint32_t>(i));
    }
    if (o.controlesFiltro) ApartarPorLista(ind, estudio, o, r);
    if (o.cuotaFiltro) ApartarPorCuota(o, r);
    ComprobarEstudios(o, r);
    return r;
}

}  // namespace trvx
