/*
 * Loads the table that describes a run's variables and answers lookups by variable number. The
 * constructor maps the header's names to field positions, reserves one description per variable of
 * the run and then fills them in whatever order the rows come. Every lookup goes through Fila,
 * which turns a 1-based number into an element or null, and each caller supplies its own fallback
 * for null. A default-constructed catalogue has no elements, so all its answers are those
 * fallbacks.
 */
#include "informe/corrida/CatalogoVariables.h"

#include <algorithm>
#include <array>
#include <new>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/LineaOrdenes.h"
#include "control/Memoria.h"

namespace trvx {

// The views point into the caller's text and are valid only as long as it is. Empty fields are
// kept: "a", tab, tab, "b" gives three fields, and an empty line gives one empty field, so
// positions always match the header's.
std::vector<std::string_view> CamposTab(std::string_view linea) {
    std::vector<std::string_view> campos;
    std::size_t ini = 0;
    for (;;) {
        const std::size_t tab = linea.find('\t', ini);
        campos.push_back(linea.substr(ini, tab == std::string_view::npos ? std::string_view::npos : tab - ini));
        if (tab == std::string_view::npos) return campos;
        ini = tab + 1;
    }
}

namespace {

// The values index both `kNombres` and `indice`, so the names must stay in this order; kColumnas
// is the count.
enum Columna { kVariable, kId, kChr, kPos, kAlelo1, kAlelo2, kColumnas };
constexpr std::array<const char*, kColumnas> kNombres = {"variable", "id", "chr", "pos", "allele1", "allele2"};

}  // namespace

CatalogoVariables::CatalogoVariables(const std::string& ruta, std::int32_t numVariables) {
    LectorLineas lector(ruta, LecturaAcotada(kMaxLineaTabla));
    if (!lector.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lector.Razon());
    std::string_view linea;
    if (!lector.Siguiente(linea)) throw ErrorFatal("", ruta + " is empty; its first line names the columns");
    std::array<std::size_t, kColumnas> indice;
    indice.fill(std::string_view::npos);
    const auto cabecera = CamposTab(SinRetorno(linea));
    // If a column name is repeated, its first position wins. Names that match none of the needed
    // ones are passed over.
    for (std::size_t i = 0; i < cabecera.size(); ++i)
        for (std::size_t c = 0; c < kColumnas; ++c)
            if (cabecera[i] == kNombres[c] && indice[c] == std::string_view::npos) indice[c] = i;
    for (std::size_t c = 0; c < kColumnas; ++c)
        if (indice[c] == std::string_view::npos)
            throw ErrorFatal("", ruta + " line 1: no column \"" + kNombres[c] + "\"");

    // One description per variable of the run, whatever the file holds.
    const std::uint64_t V = static_cast<std::uint64_t>(std::max<std::int32_t>(numVariables, 0));
    // The extra byte per variable is its flag in `vista`. The size is checked before allocating
    // because it depends on the run's variable count, not on the file's length.
    const std::uint64_t bytes = MultiplicarSaturado(V, sizeof(DescripcionVariable) + 1);
    ComprobarMemoria(
        "", "the descriptions of " + std::to_string(V) + " variables (line 1 of DatosEntrada.txt) for " + ruta, bytes);
    std::vector<char> vista;
    try {
        filas_.resize(static_cast<std::size_t>(V));
        vista.assign(filas_.size(), 0);
    } catch (const std::bad_alloc&) {
        FaltaMemoria("", "the descriptions of " + std::to_string(V) + " variables for " + ruta, bytes);
    }
    std::int64_t n = 1;
    while (lector.Siguiente(linea)) {
        ++n;
        linea = SinRetorno(linea);
        if (linea.empty()) continue;
        const auto campos = CamposTab(linea);
        auto error = [&](const std::string& que) {
            return ErrorFatal("", ruta + " line " + std::to_string(n) + ": " + que);
        };
        // A row must reach the furthest needed column, not the header's full width: if the last
        // needed one is the seventh of nine, seven fields are enough. This check makes the
        // indexing below stay in range.
        std::size_t necesarios = 0;
        for (std::size_t i : indice) necesarios = std::max(necesarios, i + 1);
        if (campos.size() < necesarios)
            throw error("has " + std::to_string(campos.size()) + " fields; the header names " +
                        std::to_string(necesarios));
        const auto v = TextoAEntero(std::string(campos[indice[kVariable]]));
        if (!v || *v < 1 || *v > numVariables)
            throw error("variable \"" + std::string(campos[indice[kVariable]]) + "\" is not a number from 1 to " +
                        std::to_string(numVariables));
        const std::size_t e = static_cast<std::size_t>(*v - 1);
        // `vista` tells a described variable from an untouched one, which its description could
        // not, as its fields may be empty.
        if (vista[e]) throw error("variable " + std::to_string(*v) + " is described twice");
        vista[e] = 1;
        DescripcionVariable& d = filas_[e];
        d.id = campos[indice[kId]];
        d.chr = campos[indice[kChr]];
        d.alelo1 = campos[indice[kAlelo1]];
        d.alelo2 = campos[indice[kAlelo2]];
        const auto pos = TextoAEntero(std::string(campos[indice[kPos]]));
        // Negative positions are refused, which keeps -1 free to mean unknown.
        if (!pos || *pos < 0) throw error("position \"" + std::string(campos[indice[kPos]]) + "\" is not a number");
        d.pos = *pos;
    }
    // A variable the file does not describe keeps its number as id.
    for (std::size_t e = 0; e < filas_.size(); ++e)
        if (!vista[e]) filas_[e].id = std::to_string(e + 1);
}

// The range is checked before the subtraction, so 0 and negative numbers give null. The pointer
// belongs to the catalogue.
const DescripcionVariable* CatalogoVariables::Fila(std::int32_t v) const {
    if (v < 1 || static_cast<std::size_t>(v) > filas_.size()) return nullptr;
    return &filas_[static_cast<std::size_t>(v - 1)];
}

std::string CatalogoVariables::Id(std::int32_t v) const {
    const DescripcionVariable* d = Fila(v);
    return d ? d->id : std::to_string(v);
}

std::string CatalogoVariables::Cromosoma(std::int32_t v) const {
    const DescripcionVariable* d = Fila(v);
    return d ? d->chr : std::string();
}

std::int64_t CatalogoVariables::Posicion(std::int32_t v) const {
    const DescripcionVariable* d = Fila(v);
    return d ? d->pos : -1;
}

std::string CatalogoVariables::Genotipo(std::int32_t v, int codigo) const {
    const DescripcionVariable* d = Fila(v);
    // Without a usable allele or with a code outside 1 to 3, the code itself is the label.
    if (!d || d->alelo1.empty() || codigo < 1 || codigo > 3) return std::to_string(codigo);
    // For alleles A and G, codes 1, 2 and 3 give "AA", "AG" and "GG"; the heterozygote always
    // starts with allele 1.
    const std::string& a = codigo == 3 ? d->alelo2 : d->alelo1;
    const std::string& b = codigo == 1 ? d->alelo1 : d->alelo2;
    // The separator depends on both alleles and not on the genotype, so one variable's labels look
    // alike: AT and G give "AT/AT", "AT/G" and "G/G".
    const bool largos = d->alelo1.size() > 1 || d->alelo2.size() > 1;
    return largos ? a + "/" + b : a + b;
}

}  // namespace trvx
