#pragma once
// The partner test in the report of a hard combination scan of K = 2 to 5
// variables: which rows get figures, partners.tsv read, completed or built
// afresh, and what the figures make of a row.
//
// Only family-wise significant rows get figures (p_fwer <= 0.05 with the
// run's permutations, else p_bonferroni <= 0.05, both as printed), of the
// rows the report keeps: a chance row is the strongest partner of its own
// variables too, so on a null set nearly every strong row would get a small
// p_given. A member of such a row is one of its K sub-combinations of K - 1
// variables with their groups, taken in lexicographic order of the row's
// variable positions: for a pair (v_1), then (v_2); for a triple (v_1 v_2),
// (v_1 v_3), (v_2 v_3). The sweeps cost by distinct member (a set of
// variables: one relabelling serves all its groups), so the limit is one of
// members (--partners-members M): the rows taken strongest first, a row
// whose members would take the count past M gets no figures, and a later
// row whose members are already counted still does. For member (m, G) of a
// row whose min_Z2 is x,
//   p_given = (1 + #{p : T(m, G, p) >= x}) / (N + 1),
// both sides compared as printed, exactly as p_fwer compares its maxima;
// beyond is the largest of the row's K, NA when any is.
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

// Members swept at most (--partners-members) by default, for pairs: 5,000
// variables. A member of K - 1 variables costs 3^(K - 2) times a single
// variable's sweep, so a scan of K variables takes 5,000 / 3^(K - 2) of them
// (1,666 for triples, 555 for K = 4, 185 for K = 5): about the cost of a
// pair scan's default.
inline constexpr std::int64_t kMiembrosCompaneros = 5000;
std::int64_t MiembrosPorDefecto(int K);
// Rows beyond either variant tested against the main-effects model at most,
// the strongest first (--additive-rows).
inline constexpr std::int64_t kFilasAditivo = 1000;

struct OpcionesCompaneros {
    std::int32_t permutaciones = 0;  // --partners N; 0 when not given
    std::uint64_t semilla = 1;       // --seed
    int procesadores = 0;            // --max-workers; 0: the processors this process may run on
    std::int64_t miembros = 0;  // --partners-members; 0: MiembrosPorDefecto of the scan's K
    std::int64_t filasAditivo = kFilasAditivo;    // --additive-rows
};

// True when a row of this weakest-study figure is family-wise significant:
// its p_fwer <= 0.05 with the run's permutations `perm`, else its
// p_bonferroni (S studies, `pruebas` groups tested) <= 0.05 as printed.
bool SignificativaFamilia(double minZ2, std::int32_t S, double pruebas, const MaximosPermutados* perm);

// Member k (0 to K - 1) of a row of K variables: its variables but the one
// at position K - 1 - k, and the index of their groups' tuple (Companeros.h).
struct MiembroFila {
    Miembro variables;
    std::size_t tupla = 0;
};
MiembroFila MiembroDeFila(const FilaInforme& f, int K, int k);

// The rows that get figures, and their members.
struct SeleccionCompaneros {
    std::vector<std::size_t> filas;    // places in the ranked rows, strongest first
    std::uint64_t significativas = 0;  // family-wise significant rows among those the report keeps
    std::vector<Miembro> miembros;     // the members of `filas` (their variables), ascending, each once
    std::int64_t maxMiembros = 0;      // the limit they were taken under
    int K = 2;                         // the variables of a row
};
// `filas` ranked, strongest first, of combinations of K variables;
// `significativa` tells a row's verdict; at most `maxMiembros` members.
SeleccionCompaneros SeleccionarCompaneros(const std::vector<FilaInforme>& filas,
                                          const std::function<bool(const FilaInforme&)>& significativa,
                                          std::int64_t maxMiembros = kMiembrosCompaneros, int K = 2);

// The figures of `miembros` (ascending, distinct): the sweeps, or a test's.
using CalculoCompaneros = std::function<std::vector<MaximosCompanero>(const std::vector<Miembro>& miembros)>;

// partners.tsv at `ruta` as this report needs it; `huella` is the
// fingerprint of the run's inputs, K the size of its combinations. With
// --partners N (o.permutaciones > 0): a file of the same N, seed, K and
// inputs gets the members it lacks, computed by `calcular`, and is written
// again as one run over all would write it; any other file is built afresh
// from the members, and `aviso` says why (and `deNuevo`, when given, is
// set). Without --partners the file is read when present; nullopt when
// absent. Throws ErrorFatal naming the file when it is malformed or,
// without --partners, belongs to other inputs or to a scan of another K.
// Throws ErrorFatal when the file `ruta` (`que`: "the partners file", ...)
// holds the fingerprint lines `entradas` of other inputs than `huella`.
void ExigirMismasEntradas(const std::string& ruta, const std::vector<std::string>& entradas,
                          const std::vector<std::string>& huella, const std::string& que);

std::optional<FicheroCompaneros> PrepararCompaneros(const std::string& ruta, const std::vector<std::string>& huella,
                                                    const std::vector<Miembro>& miembros,
                                                    const OpcionesCompaneros& o, const CalculoCompaneros& calcular,
                                                    std::string& aviso, bool* deNuevo = nullptr, int K = 2);

// What partners.tsv makes of the selected rows.
class FigurasCompaneros {
public:
    FigurasCompaneros(const FicheroCompaneros& f, const std::vector<FilaInforme>& filas,
                      const SeleccionCompaneros& seleccion);
    // p_given_1 .. p_given_K of the row; NaN (printed NA) where it has none.
    std::vector<double> PDado(const FilaInforme& f) const;
    // The largest of them; NaN when any is.
    double Mas(const FilaInforme& f) const;
    // Variable v's own p_given: the smallest p_given among the members that
    // hold v in its strongest row with figures (for a pair, v's own); NaN
    // when no such row holds it.
    double PPropio(std::int32_t v) const;
    int K() const { return k_; }
    // Selected rows with both figures, and those whose members partners.tsv lacks.
    std::uint64_t ConFiguras() const { return conFiguras_; }
    std::uint64_t Incompletas() const { return incompletas_; }
    std::int32_t N() const { return n_; }
    std::uint64_t Semilla() const { return semilla_; }

private:
    std::int32_t n_ = 0;
    std::uint64_t semilla_ = 0;
    int k_ = 2;
    std::unordered_map<std::uint64_t, std::vector<double>> filas_;  // by reading order
    std::map<std::int32_t, double> propios_;
    std::uint64_t conFiguras_ = 0, incompletas_ = 0;
};

// The smallest sets of a row's variables whose own effect explains the row:
// those S (1 to K - 1 of its variables) such that every member holding S
// has p_given > 0.05, none of whose smaller subsets does; by size, then in
// lexicographic order of the positions. A variable is such a set when all
// its members explain the row (report-variants.tsv's p_given > 0.05), a
// member of K - 1 variables when it alone does. `p` the row's p_given_1 ..
// p_given_K; none when any is NaN.
std::vector<Miembro> ExplicanFila(const FilaInforme& f, int K, const std::vector<double>& p);
// The same sets as positions of the row's variables (0 to K - 1).
std::vector<std::vector<int>> ExplicanPosiciones(int K, const std::vector<double>& p);

// The "#" lines of report.tsv that define the columns and count the rows
// with figures. `criterio` names the significance ("p_fwer" or
// "p_bonferroni"), `dir` the run directory for the command that adds
// members.
std::vector<std::string> LineasCompaneros(const FigurasCompaneros& fig, const SeleccionCompaneros& sel,
                                          const std::string& criterio, const std::string& dir);

}  // namespace trvx
