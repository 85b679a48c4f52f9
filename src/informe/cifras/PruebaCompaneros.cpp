/*
 * Runs the partner test for a report and gathers its results: the chosen rows, their figures, the
 * additive test for pairs and the verdict. PruebaCompaneros selects the significant rows, has
 * partners.tsv read or completed for their members, builds the figures from it, and for K = 2 does
 * the same with additive.tsv. The sweeps are handed over as functions, so their cost falls only
 * where the code preparing a file calls them. Each step needs the one before: the additive
 * selection reads the partner figures, and the verdict reads both.
 */
#include "informe/cifras/PruebaCompaneros.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <limits>

#include "control/OpcionesLote.h"
#include "control/Trabajadores.h"
#include "informe/cifras/Permutaciones.h"
#include "permutaciones/Aditivo.h"
#include "informe/cifras/VeredictoCompaneros.h"

namespace trvx {

namespace {

// Keeps a pointer to `tablas`, not a copy, so the store must outlive the result.
TablasCompaneros LecturaCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas) {
    TablasCompaneros t;
    t.tablas = &tablas;
    t.T1 = static_cast<double>(c.p.lngNumIndividuosF);
    t.T2 = static_cast<double>(c.p.lngNumIndividuosC);
    t.correccion = c.p.dblCorreccion;
    return t;
}

int Hilos(const OpcionesCompaneros& o) { return o.procesadores > 0 ? o.procesadores : ProcesadoresDisponibles(); }

// The progress line of the sweeps named `que`.
std::function<void(std::uint64_t, std::uint64_t)> Progreso(LineaProgreso& linea, const char* que) {
    // Holds `linea` by reference, so the line must live until the sweeps end. The text is built
    // only when Toca says so, not at each call.
    return [&linea, que](std::uint64_t hechos, std::uint64_t total) {
        if (linea.Toca())
            linea.Mostrar(hechos, total,
                          std::string(que) + ": " + std::to_string(hechos) + " of " + std::to_string(total) + " sweeps, ");
    };
}

// The returned function refers to `c` and `tablas` and holds its own copy of the options: the run
// and the store must still exist when it is called. Each call has its own progress line.
CalculoAditivo BarridosAditivo(const CorridaInforme& c, const AlmacenGenotipos& tablas, const OpcionesCompaneros& o) {
    return [&c, &tablas, o](const std::vector<std::array<std::int32_t, 2>>& pares) {
        LineaProgreso linea;
        return CalcularAditivo(LecturaCompaneros(c, tablas), pares, o.permutaciones, o.semilla, Hilos(o),
                               Progreso(linea, "additive"));
    };
}

}  // namespace

// As with BarridosAditivo, the result must not outlive `c` and `tablas`. It computes just the
// members it is given, so a file that lacks a few costs only those.
CalculoCompaneros BarridosCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                     const OpcionesCompaneros& o) {
    return [&c, &tablas, o](const std::vector<Miembro>& miembros) {
        LineaProgreso linea;
        return CalcularMaximosMiembros(LecturaCompaneros(c, tablas), miembros, o.permutaciones, o.semilla, Hilos(o),
                                       Progreso(linea, "partners"));
    };
}

// --partners is read first because the other options are refused while o.permutaciones is still 0.
// Any bad value ends in ErrorUso, so the caller gets either complete options or none.
OpcionesCompaneros LeerOpcionesCompaneros(const ArgumentosOrden& a, const std::string& uso) {
    OpcionesCompaneros o;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (const auto n = a.Valor("partners")) {
        const auto v = TextoAEntero(*n);
        // With 19 permutations the smallest p_given is 1 / 20 = 0.05; with fewer, none could get
        // down to 0.05.
        if (!v || *v < kMinPermutacionesCompaneros || *v > kMax)
            throw ErrorUso("--partners takes a whole number from 19 to 2147483647, not \"" + *n + "\"", uso);
        o.permutaciones = static_cast<std::int32_t>(*v);
    }
    if (const auto s = a.Valor("seed")) {
        if (o.permutaciones == 0) throw ErrorUso("--seed goes with --partners", uso);
        o.semilla = LeerSemilla(*s, uso);
    }
    if (const auto m = a.Valor("max-workers")) {
        if (o.permutaciones == 0) throw ErrorUso("--max-workers goes with --partners", uso);
        const auto v = TextoAEntero(*m);
        if (!v || *v < 1 || *v > kMax)
            throw ErrorUso("--max-workers takes a whole number of at least 1, not \"" + *m + "\"", uso);
        o.procesadores = static_cast<int>(*v);
    }
    // An option not given leaves `valor` at its default. A 0 is refused, since in o.miembros it
    // stands for the default of the scan's K.
    const auto contar = [&](const char* nombre, std::int64_t& valor) {
        const auto m = a.Valor(nombre);
        if (!m) return;
        if (o.permutaciones == 0) throw ErrorUso(std::string("--") + nombre + " goes with --partners", uso);
        const auto v = TextoAEntero(*m);
        if (!v || *v < 1 || *v > kMax)
            throw ErrorUso(std::string("--") + nombre + " takes a whole number of at least 1, not \"" + *m + "\"", uso);
        valor = *v;
    };
    contar("partners-members", o.miembros);
    contar("additive-rows", o.filasAditivo);
    return o;
}

// The partner test covers only these runs. PruebaCompaneros does not check this itself.
bool ConCompaneros(const CorridaInforme& c) {
    return c.analisis == AnalisisInforme::kCombinaciones && !c.difuso && c.K >= 2 && c.K <= 5;
}

ParteCompaneros PruebaCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                 const std::vector<FilaInforme>& filas, const MaximosPermutados* perm,
                                 const PruebasRealizadas& pr, const OpcionesCompaneros& o, const TablaInforme& tabla,
                                 const CatalogoVariables& catalogo) {
    ParteCompaneros r;
    // Without permutations `perm` is null and the verdict of a row falls back on p_bonferroni over
    // pr.pruebas tests.
    r.seleccion = SeleccionarCompaneros(
        filas, [&](const FilaInforme& f) { return SignificativaFamilia(f.clave, c.p.intNumEstudios, pr.pruebas, perm); },
        o.miembros > 0 ? o.miembros : MiembrosPorDefecto(c.K), c.K);
    std::string aviso;
    // The inputs' fingerprint is taken only for a partners file that is
    // there or asked for: without either, the report reads no input beyond
    // the study tables, as for any other analysis.
    const std::string ruta = c.dir + "partners.tsv";
    const std::vector<std::string> huella =
        o.permutaciones > 0 || PresenteEnCorrida(ruta) ? HuellaCorrida(c) : std::vector<std::string>();
    // Passed on to PrepararAditivo below, which is why partners.tsv has to be prepared first.
    bool deNuevo = false;
    const std::optional<FicheroCompaneros> fichero = PrepararCompaneros(
        ruta, huella, r.seleccion.miembros, o, BarridosCompaneros(c, tablas, o), aviso, &deNuevo, c.K);
    if (!aviso.empty()) std::printf("%s\n", aviso.c_str());
    std::optional<FicheroAditivo> aditivo;
    // Without a partners file r.figuras stays empty, so each later use of it is under a test of
    // `fichero`.
    if (fichero) r.figuras.emplace(*fichero, filas, r.seleccion);
    // p_add is the pairs' test against two variables' main effects.
    if (fichero && c.K == 2) {
        r.seleccionAditivo = SeleccionarAditivo(filas, r.seleccion, *r.figuras, o.filasAditivo);
        aditivo = PrepararAditivo(c.dir + "additive.tsv", huella, r.seleccionAditivo.pares, o, deNuevo,
                                  BarridosAditivo(c, tablas, o), aviso);
        if (!aviso.empty()) std::printf("%s\n", aviso.c_str());
        r.aditivo.emplace(aditivo ? &*aditivo : nullptr, filas, r.seleccionAditivo);
    }
    DatosVeredicto d;
    d.criterio = perm ? "p_fwer" : "p_bonferroni";
    d.significativas = r.seleccion.significativas;
    d.nombre = [&](std::int32_t v) { return catalogo.Id(v); };
    d.orden = "trvx report " + c.dir + " --partners 199";
    d.K = c.K;
    // Significant rows that got no figures because their members would have passed the limit. Each
    // can add at most K new members, so the count now plus K times these rows is enough for all:
    // 4,990 members and 10 such pairs suggest 4,990 + 2 * 10 = 5,010.
    const std::uint64_t pasadas = r.seleccion.significativas - r.seleccion.filas.size();
    if (pasadas > 0)
        d.masMiembros = "trvx report " + c.dir + " --partners " +
                        std::to_string(fichero ? fichero->permutaciones : 199) + " --partners-members " +
                        std::to_string(r.seleccion.miembros.size() + static_cast<std::uint64_t>(c.K) * pasadas);
    if (fichero) {
        d.ejecutada = true;
        std::set<std::uint64_t> probadas;
        // Held by reading order and not by place in `filas`, because the function below receives a
        // row without its place.
        for (const std::size_t i : r.seleccionAditivo.filas) probadas.insert(filas[i].orden);
        const std::string orden = "trvx report " + c.dir + " --partners " + std::to_string(fichero->permutaciones);
        // The second function gives a row's p_add, or NaN with the reason it is missing. The order
        // of its tests matters: a row past the additive limit is told so before the file is
        // blamed, and the pair is called lacking only when the file was read and holds no reason
        // for it.
        d.probadas = FilasVeredicto(
            filas, r.seleccion, *r.figuras, [&](const FilaInforme& f) { return tabla.Etiqueta(f); },
            [&](const FilaInforme& f) -> std::pair<double, std::string> {
                // For K above 2 there is no additive test, so p_add is missing without a reason.
                if (!r.aditivo) return {std::numeric_limits<double>::quiet_NaN(), ""};
                const double p = r.aditivo->PAdd(f);
                if (!std::isnan(p)) return {p, ""};
                if (!probadas.count(f.orden))
                    return {p, "past the strongest " + std::to_string(o.filasAditivo) + "; " + orden +
                                   " --additive-rows " + std::to_string(r.seleccionAditivo.masAlla) + " tests them"};
                if (!r.aditivo->Leido()) return {p, "additive.tsv is not there; " + orden + " makes it"};
                if (const std::string* razon = r.aditivo->Razon(f)) return {p, *razon};
                return {p, "additive.tsv lacks its pair; " + orden + " --seed " +
                               std::to_string(r.aditivo->Semilla()) + " adds it"};
            });
    }
    r.veredicto = RedactarVeredicto(d);
    return r;
}

}  // namespace trvx
