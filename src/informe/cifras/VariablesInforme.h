#pragma once
// The variables behind the rows of a report, as report-variants.tsv holds them:
// for every variable that the kept rows hold, the rows it is in, the distinct
// other variables it appears with (its partners), its strongest row, and in
// every study its own single-variable figure: the largest Z2 of its three
// genotype groups, from the same Z test, counts and correction as a
// single-variable scan.
//
// A variable with many partners and a large marginal figure in every study
// carries those rows by its own effect: they are no interaction.
//
// Rank order: the most rows first; among equal counts the stronger best row
// (NaN last), then the smaller variable number.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"

namespace trvx {

class FigurasCompaneros;

class VariablesInforme {
public:
    // `filas` are the report's rows (their first `c.K` variables count);
    // `columna` names the ranking figure (e.g. "min_Z2") and `texto` prints
    // it as the report does. `catalogo` and `tablas` must outlive this.
    VariablesInforme(const CorridaInforme& c, const CatalogoVariables& catalogo, const AlmacenGenotipos& tablas,
                     const std::vector<FilaInforme>& filas, std::string columna,
                     std::function<std::string(double)> texto);

    // With the partner test's figures, the table gains p_given: each
    // variable's own in its strongest row with figures (FigurasCompaneros::
    // PPropio). `fig` must outlive this.
    void FijarCompaneros(const FigurasCompaneros* fig) { companeros_ = fig; }

    // Column names: id, chr, pos, results, partners, best_<columna>, then
    // marginal_Z2_s for every study s, then p_given with the partner figures.
    std::vector<std::string> Cabecera() const;
    // Variables in the table.
    std::size_t Filas() const { return variables_.size(); }
    // The fields of the i-th variable in rank order (i from 0), as the file
    // holds them.
    std::vector<std::string> Campos(std::size_t i) const;
    // The fields of the first `n` variables (all when fewer), in rank order.
    std::vector<std::vector<std::string>> Primeras(std::size_t n) const;
    // The "#" lines that explain the table (without "# ").
    std::vector<std::string> Comentarios(const std::string& analisis) const;

    struct Variable {
        std::int32_t v = 0;
        std::uint64_t filas = 0;   // rows holding it
        std::uint64_t socios = 0;  // distinct other variables in those rows
        double mejor = 0;          // strongest figure of those rows (NaN: none is a number)
    };

private:
    double Marginal(std::int32_t v, std::int32_t estudio) const;

    const CorridaInforme& c_;
    const CatalogoVariables& catalogo_;
    const AlmacenGenotipos& tablas_;
    std::string columna_;
    std::function<std::string(double)> texto_;
    std::uint64_t filasInforme_ = 0;
    std::vector<Variable> variables_;  // in rank order
    const FigurasCompaneros* companeros_ = nullptr;
};

// The Z2 of variable v's own groups 1, 2 and 3 in study `estudio`: the
// figures of a single-variable scan (its Z test, counts and correction).
std::array<double, 3> Z2Propios(const CorridaInforme& c, const AlmacenGenotipos& tablas, std::int32_t v,
                                std::int32_t estudio);

// The variables of `filas` counted and ranked (exposed for the tests).
std::vector<VariablesInforme::Variable> ContarVariables(const std::vector<FilaInforme>& filas, int K,
                                                        std::int32_t numVariables);

}  // namespace trvx
