#pragma once
// The part of a report that depends on the analysis: how its result lines
// read, which figures each row shows (asked of the analysis's own functions,
// never computed here), and the columns that hold them. The table computes a
// row's fields and hands them to a writer (FilaCifras), which prints them.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "datos/AlmacenGenotipos.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/cifras/FilaCifras.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"

namespace trvx {

// Two-sided p-value of a standard normal Z (of a chi-square of one degree of
// freedom equal to Z^2).
inline double ValorPBilateral(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

// The weakest study's figure: the smallest of valor(1) .. valor(S), or NaN
// as soon as one study's is not a number.
template <class Valor>
double MinimoEstudios(std::int32_t S, Valor valor) {
    double m = INFINITY;
    for (std::int32_t s = 1; s <= S; ++s) {
        const double x = valor(s);
        if (std::isnan(x)) return x;
        if (x < m) m = x;
    }
    return m;
}

// The figure that ranks the rows: the weakest study's value.
struct Estadistico {
    std::string columna;  // e.g. "min_Z2"
    std::string nombre;   // for the picture, e.g. "weakest-study Z²"
    std::string umbral;   // the per-study threshold, in words, with its p-value
    double valorUmbral = 0;
};
Estadistico EstadisticoDe(const CorridaInforme& c);

class MaximosPermutados;
class AjusteCola;
class FigurasCompaneros;
class FigurasAditivoInforme;

// What the significance columns of the combination rows need.
struct SignificacionInforme {
    double pruebas = 0;  // genotype groups tested, the count the header prints
    const MaximosPermutados* permutaciones = nullptr;  // the run's permutations, when read
    const AjusteCola* ajuste = nullptr;                // their extreme-value fit, when made
    const FigurasCompaneros* companeros = nullptr;     // the partner test's figures, when there
    const FigurasAditivoInforme* aditivo = nullptr;    // with them, p_add's
};

class TablaInforme {
public:
    virtual ~TablaInforme() = default;
    // Before the header is written; the permutations `s` names must outlive
    // the table's use.
    void FijarSignificacion(const SignificacionInforme& s) { sig_ = s; }
    // Reads every result into `clasificacion`, one row per result group.
    virtual void Leer(Clasificacion& clasificacion) = 0;
    // Column names after "rank", handed to `t`.
    virtual void Columnas(FilaCifras& t) const = 0;
    // The fields of one row after its rank, handed to `t`.
    virtual void Cifras(FilaCifras& t, const FilaInforme& f) = 0;
    // A short label: the ids, with the genotypes where a row has them.
    virtual std::string Etiqueta(const FilaInforme& f) const = 0;
    // The ranking figure as the rows print it ("%g" unless a table says).
    virtual std::string TextoEstadistico(double v) const;
    // Result records read (a fuzzy record counts once).
    std::uint64_t Registros() const { return registros_; }

protected:
    std::uint64_t registros_ = 0;
    SignificacionInforme sig_;
};

// The table of the run's analysis. `tablas` and `catalogo` must outlive it.
std::unique_ptr<TablaInforme> CrearTablaInforme(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                const AlmacenGenotipos& tablas);

// Helpers of the tables.
// id, chr and pos of variable v, three fields ("NA" for what is not known).
void CifrasVariable(FilaCifras& t, const CatalogoVariables& catalogo, std::int32_t v);
void CifraVeredicto(FilaCifras& t, Veredicto v);
// Names of the per-variable columns: id_i, chr_i, pos_i.
void ColumnasVariable(FilaCifras& t, int i);
// Reads `n` whole numbers separated by blanks from the start of a result
// line; throws ErrorFatal naming the file and line when there are fewer or a
// variable lies outside 1..numVariables.
void LeerNumeros(const LineaResultado& r, int n, std::int32_t numVariables, std::int32_t* valores, bool alternanGrupos);

// The row of a pair's result line "j k ...": its two variables, its reading
// order and record number (a record per line, counted in `leidas`) and its
// filter verdict.
FilaInforme FilaDePar(const LineaResultado& r, std::int32_t numVariables, std::uint64_t& leidas);

// Every result line of a pair analysis of `c` read into `clasificacion`: the
// row of each (FilaDePar), given its figures by `completar`.
void LeerPares(const CorridaInforme& c, std::uint64_t& leidas, Clasificacion& clasificacion,
               const std::function<void(const LineaResultado&, FilaInforme&)>& completar);

}  // namespace trvx
