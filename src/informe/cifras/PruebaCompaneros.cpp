#include "informe/cifras/PruebaCompaneros.h"

#include <cstdio>
#include <limits>

#include "control/OpcionesLote.h"
#include "control/Trabajadores.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/VeredictoCompaneros.h"

namespace trvx {

CalculoCompaneros BarridosCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                     const OpcionesCompaneros& o) {
    return [&c, &tablas, o](const std::vector<std::int32_t>& variables) {
        TablasCompaneros t;
        t.tablas = &tablas;
        t.T1 = static_cast<double>(c.p.lngNumIndividuosF);
        t.T2 = static_cast<double>(c.p.lngNumIndividuosC);
        t.correccion = c.p.dblCorreccion;
        LineaProgreso linea;
        return CalcularMaximosCompaneros(
            t, variables, o.permutaciones, o.semilla, o.procesadores > 0 ? o.procesadores : ProcesadoresDisponibles(),
            [&linea](std::uint64_t hechos, std::uint64_t total) {
                if (linea.Toca())
                    linea.Mostrar(hechos, total,
                                  "partners: " + std::to_string(hechos) + " of " + std::to_string(total) + " sweeps, ");
            });
    };
}

OpcionesCompaneros LeerOpcionesCompaneros(const ArgumentosOrden& a, const std::string& uso) {
    OpcionesCompaneros o;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (const auto n = a.Valor("partners")) {
        const auto v = TextoAEntero(*n);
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
    return o;
}

bool ConCompaneros(const CorridaInforme& c) {
    return c.analisis == AnalisisInforme::kCombinaciones && !c.difuso && c.K == 2;
}

ParteCompaneros PruebaCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                 const std::vector<FilaInforme>& filas, const MaximosPermutados* perm,
                                 const PruebasRealizadas& pr, const OpcionesCompaneros& o, const TablaInforme& tabla,
                                 const CatalogoVariables& catalogo) {
    ParteCompaneros r;
    r.seleccion = SeleccionarCompaneros(
        filas, [&](const FilaInforme& f) { return SignificativaFamilia(f.clave, c.p.intNumEstudios, pr.pruebas, perm); });
    std::string aviso;
    const std::optional<FicheroCompaneros> fichero = PrepararCompaneros(
        c.dir + "partners.tsv", HuellaCorrida(c), r.seleccion.miembros, o, BarridosCompaneros(c, tablas, o), aviso);
    if (!aviso.empty()) std::printf("%s\n", aviso.c_str());
    DatosVeredicto d;
    d.criterio = perm ? "p_fwer" : "p_bonferroni";
    d.significativas = r.seleccion.significativas;
    d.nombre = [&](std::int32_t v) { return catalogo.Id(v); };
    d.orden = "trvx report " + c.dir + " --partners 199";
    if (fichero) {
        r.figuras.emplace(*fichero, filas, r.seleccion);
        d.ejecutada = true;
        d.probadas = FilasVeredicto(
            filas, r.seleccion, *r.figuras, [&](const FilaInforme& f) { return tabla.Etiqueta(f); },
            [&](std::int32_t v, int g) { return AlcanzaSolo(c, tablas, v, g); });
    }
    r.veredicto = RedactarVeredicto(d);
    return r;
}

}  // namespace trvx
