#pragma once
// What the variable numbers of a run stand for, from the run directory's
// variables.tsv: a header row naming the columns (variable, id, chr, pos,
// allele1, allele2, in any order; further columns are ignored), then one
// tab-separated row per variable. Code 1 is homozygous for allele1, code 3
// for allele2, code 2 heterozygous.
//
// Without the file, the variable numbers stand in for the ids, there is no
// chromosome or position, and the genotype codes 1, 2, 3 are their own
// labels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

struct DescripcionVariable {
    std::string id, chr, alelo1, alelo2;
    std::int64_t pos = -1;  // -1: unknown
};

class CatalogoVariables {
public:
    // Numbers stand for themselves.
    CatalogoVariables() = default;
    // Reads `ruta`; throws ErrorFatal naming the file and line when a row is
    // malformed, names a variable outside 1..numVariables or twice, or a
    // needed column is missing from the header.
    CatalogoVariables(const std::string& ruta, std::int32_t numVariables);

    // True when variables.tsv was read.
    bool ConNombres() const { return !filas_.empty(); }
    std::string Id(std::int32_t v) const;
    // Empty when not known.
    std::string Cromosoma(std::int32_t v) const;
    std::int64_t Posicion(std::int32_t v) const;
    // Two alleles, e.g. "AG" or "AA"; alleles longer than one letter are
    // joined with "/". Without names: "1", "2" or "3".
    std::string Genotipo(std::int32_t v, int codigo) const;

private:
    const DescripcionVariable* Fila(std::int32_t v) const;
    std::vector<DescripcionVariable> filas_;  // variable v is element v - 1
};

// The fields of one line of a tab-separated file.
std::vector<std::string_view> CamposTab(std::string_view linea);

}  // namespace trvx
