#pragma once
// The partner test in the report of a hard pair scan: which rows get
// figures, partners.tsv read, completed or built afresh, and what the
// figures make of a row.
//
// Only family-wise significant rows get figures (p_fwer <= 0.05 with the
// run's permutations, else p_bonferroni <= 0.05, both as printed), of the
// rows the report keeps: a chance row is the strongest partner of its own
// variables too, so on a null set nearly every strong row would get a small
// p_given. The sweeps cost by distinct variable, so the limit is one of
// member variables (--partners-members M): the rows taken strongest first,
// a row whose variables would take the count past M gets no figures, and a
// later row whose variables are already counted still does. A member is a variable and group of
// such a row. For member (v, g) of a row whose min_Z2 is x,
//   p_given = (1 + #{p : T(v, g, p) >= x}) / (N + 1),
// both sides compared as printed, exactly as p_fwer compares its maxima;
// beyond is the larger of the row's two, NA when either is.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "informe/cifras/Clasificacion.h"
#include "informe/cifras/Permutaciones.h"
#include "permutaciones/FicheroCompaneros.h"

namespace trvx {

// Member variables swept at most (--partners-members).
inline constexpr std::int64_t kMiembrosCompaneros = 5000;
// Rows beyond either variant tested against the main-effects model at most,
// the strongest first (--additive-rows).
inline constexpr std::int64_t kFilasAditivo = 1000;

struct OpcionesCompaneros {
    std::int32_t permutaciones = 0;  // --partners N; 0 when not given
    std::uint64_t semilla = 1;       // --seed
    int procesadores = 0;            // --max-workers; 0: the processors this process may run on
    std::int64_t miembros = kMiembrosCompaneros;  // --partners-members
    std::int64_t filasAditivo = kFilasAditivo;    // --additive-rows
};

// True when a row of this weakest-study figure is family-wise significant:
// its p_fwer <= 0.05 with the run's permutations `perm`, else its
// p_bonferroni (S studies, `pruebas` groups tested) <= 0.05 as printed.
bool SignificativaFamilia(double minZ2, std::int32_t S, double pruebas, const MaximosPermutados* perm);

// The rows that get figures, and their members.
struct SeleccionCompaneros {
    std::vector<std::size_t> filas;      // places in the ranked rows, strongest first
    std::uint64_t significativas = 0;    // family-wise significant rows among those the report keeps
    std::vector<std::int32_t> miembros;  // the variables of `filas`, ascending, each once
    std::int64_t maxMiembros = 0;        // the limit they were taken under
};
// `filas` ranked, strongest first; `significativa` tells a row's verdict;
// at most `maxMiembros` member variables.
SeleccionCompaneros SeleccionarCompaneros(const std::vector<FilaInforme>& filas,
                                          const std::function<bool(const FilaInforme&)>& significativa,
                                          std::int64_t maxMiembros = kMiembrosCompaneros);

// The figures of `variables` (ascending, distinct): the sweeps, or a test's.
using CalculoCompaneros =
    std::function<std::vector<MaximosCompanero>(const std::vector<std::int32_t>& variables)>;

// partners.tsv at `ruta` as this report needs it; `huella` is the
// fingerprint of the run's inputs. With --partners N (o.permutaciones > 0):
// a file of the same N, seed and inputs gets the members it lacks, computed
// by `calcular`, and is written again as one run over all would write it;
// any other file is built afresh from the members, and `aviso` says why
// (and `deNuevo`, when given, is set).
// Without --partners the file is read when present; nullopt when absent.
// Throws ErrorFatal naming the file when it is malformed or, without
// --partners, belongs to other inputs.
std::optional<FicheroCompaneros> PrepararCompaneros(const std::string& ruta, const std::vector<std::string>& huella,
                                                    const std::vector<std::int32_t>& miembros,
                                                    const OpcionesCompaneros& o, const CalculoCompaneros& calcular,
                                                    std::string& aviso, bool* deNuevo = nullptr);

// What partners.tsv makes of the selected rows.
class FigurasCompaneros {
public:
    FigurasCompaneros(const FicheroCompaneros& f, const std::vector<FilaInforme>& filas,
                      const SeleccionCompaneros& seleccion);
    // p_given_1 and p_given_2 of the row; NaN (printed NA) where it has none.
    std::array<double, 2> PDado(const FilaInforme& f) const;
    // The larger of the two; NaN when either is.
    double Mas(const FilaInforme& f) const;
    // Variable v's own p_given in its strongest row with figures; NaN when
    // no such row holds it.
    double PPropio(std::int32_t v) const;
    // Selected rows with both figures, and those whose members partners.tsv lacks.
    std::uint64_t ConFiguras() const { return conFiguras_; }
    std::uint64_t Incompletas() const { return incompletas_; }
    std::int32_t N() const { return n_; }
    std::uint64_t Semilla() const { return semilla_; }

private:
    std::int32_t n_ = 0;
    std::uint64_t semilla_ = 0;
    std::unordered_map<std::uint64_t, std::array<double, 2>> filas_;  // by reading order
    std::map<std::int32_t, double> propios_;
    std::uint64_t conFiguras_ = 0, incompletas_ = 0;
};

// The "#" lines of report.tsv that define the columns and count the rows
// with figures. `criterio` names the significance ("p_fwer" or
// "p_bonferroni"), `dir` the run directory for the command that adds
// members.
std::vector<std::string> LineasCompaneros(const FigurasCompaneros& fig, const SeleccionCompaneros& sel,
                                          const std::string& criterio, const std::string& dir);

}  // namespace trvx
