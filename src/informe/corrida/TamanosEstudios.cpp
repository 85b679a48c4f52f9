/*
 * Gives the number of cases, controls and filter controls in each study, and puts such counts into
 * words. The sizes come either from the run's parameters, the same for every study, or from
 * counting the rows of an import's list of individuals, with the parameters as upper limits.
 */
#include "informe/corrida/TamanosEstudios.h"

#include <algorithm>
#include <functional>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/LineaOrdenes.h"
#include "informe/corrida/CatalogoVariables.h"

namespace trvx {

TamanosEstudios TamanosDeFicheros(const ParametrosEntrada& p) {
    // A negative number of studies is taken as 0; cast as it is, it would become a huge size.
    const std::size_t n = static_cast<std::size_t>(std::max(p.intNumEstudios, 0));
    return {std::vector<std::int64_t>(n, p.lngNumIndividuosF), std::vector<std::int64_t>(n, p.lngNumIndividuosC),
            std::vector<std::int64_t>(n, p.lngNumIndividuosCF)};
}

TamanosEstudios LeerTamanosEstudios(const std::string& ruta, const ParametrosEntrada& p) {
    LectorLineas lector(ruta, LecturaAcotada(kMaxLineaTabla));
    if (!lector.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lector.Razon());
    const std::size_t n = static_cast<std::size_t>(std::max(p.intNumEstudios, 0));
    // Counts start at 0, so a study without rows in the file keeps 0 and raises no error.
    TamanosEstudios t{std::vector<std::int64_t>(n, 0), std::vector<std::int64_t>(n, 0),
                      std::vector<std::int64_t>(n, 0)};
    std::string_view linea;
    // The header names the columns; without it the file is not the import's.
    if (!lector.Siguiente(linea)) throw ErrorFatal("", ruta + " is empty; its first line names the columns");
    // Only the first 20 characters, the three columns named here, are compared; what follows them
    // is free.
    if (SinRetorno(linea).substr(0, 20) != "study\tgroup\tposition")
        throw ErrorFatal("", ruta + " line 1: not the header \"study, group, position, FID, IID\" of an import");
    // Starts at 1 for the header already read, and empty lines count, so errors give the true line
    // number.
    std::int64_t numero = 1;
    while (lector.Siguiente(linea)) {
        linea = SinRetorno(linea);
        ++numero;
        if (linea.empty()) continue;
        auto error = [&](const std::string& que) {
            return ErrorFatal("", ruta + " line " + std::to_string(numero) + ": " + que);
        };
        const auto campos = CamposTab(linea);
        if (campos.size() < 3) throw error("has " + std::to_string(campos.size()) + " fields, not study, group, position");
        const auto estudio = TextoAEntero(std::string(campos[0]));
        // Studies are numbered from 1. This check also keeps the index `*estudio - 1` below within
        // the vectors.
        if (!estudio || *estudio < 1 || *estudio > p.intNumEstudios)
            throw error("study \"" + std::string(campos[0]) + "\" is not a number from 1 to " +
                        std::to_string(p.intNumEstudios));
        const std::string_view g = campos[1];
        std::vector<std::int64_t>* grupo = g == "F" ? &t.casos : g == "C" ? &t.controles : g == "CF" ? &t.filtro : nullptr;
        // An unknown group falls through to the CF limit here, which is harmless as the next line
        // throws before it is used.
        const std::int64_t tope = g == "F" ? p.lngNumIndividuosF : g == "C" ? p.lngNumIndividuosC : p.lngNumIndividuosCF;
        if (!grupo) throw error("group \"" + std::string(g) + "\" is none of F, C and CF");
        std::int64_t& cuenta = (*grupo)[static_cast<std::size_t>(*estudio - 1)];
        // Counted first, then compared: with a limit of 100 the 100th individual passes and the
        // 101st throws. Fewer than the limit is accepted.
        if (++cuenta > tope)
            throw error("study " + std::to_string(*estudio) + " holds more " + std::string(g) +
                        " individuals than the " + std::to_string(tope) +
                        " of its study file; the file does not belong to this run");
    }
    return t;
}

bool TodosIguales(const std::vector<std::int64_t>& v) {
    // Looks for two neighbours that differ; with none, all are equal, which also holds for an
    // empty list or a single value.
    return std::adjacent_find(v.begin(), v.end(), std::not_equal_to<>()) == v.end();
}

std::string TextoPorEstudio(const std::vector<std::int64_t>& v) {
    if (v.empty()) return "";
    if (TodosIguales(v)) return std::to_string(v.front());
    // Up to eight differing values are listed in study order, such as "100, 98, 100"; from nine on
    // only the smallest and the largest are given, as "98 to 100".
    if (v.size() > 8) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return std::to_string(*lo) + " to " + std::to_string(*hi);
    }
    std::string r;
    for (std::size_t i = 0; i < v.size(); ++i) r += (i ? ", " : "") + std::to_string(v[i]);
    return r;
}

}  // namespace trvx
