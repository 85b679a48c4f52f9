#pragma once
// p_add in the report of a hard pair scan: which rows beyond either variant
// are tested against the main-effects model, additive.tsv read, completed
// or built afresh, and each tested row's figure.
//
// A row is beyond either variant when it has partner figures and beyond <=
// 0.05; of those, the `--additive-rows` strongest are tested. For a row of
// members (v1, g1) and (v2, g2) whose min_Z2 is x, with T_b of
// permutaciones/Aditivo.h,
//   T_add(b) = the larger of T_b(v1, g1) and T_b(v2, g2), NaN ranking lowest,
//   p_add = (1 + #{b : T_add(b) >= x}) / (N + 1),
// both sides compared as printed, as p_given compares its figures.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "informe/cifras/Clasificacion.h"
#include "informe/cifras/CompanerosInforme.h"
#include "permutaciones/FicheroAditivo.h"

namespace trvx {

// The rows beyond either variant, and those tested.
struct SeleccionAditivo {
    std::vector<std::size_t> filas;                  // places in the ranked rows, strongest first
    std::uint64_t masAlla = 0;                       // rows beyond either variant
    std::vector<std::array<std::int32_t, 2>> pares;  // the variables of `filas`, ascending, each pair once
};
SeleccionAditivo SeleccionarAditivo(const std::vector<FilaInforme>& filas, const SeleccionCompaneros& sel,
                                    const FigurasCompaneros& fig, std::int64_t maximo);

// The figures of `pares` (ascending, distinct): the draws and sweeps, or a test's.
using CalculoAditivo =
    std::function<std::vector<FigurasAditivo>(const std::vector<std::array<std::int32_t, 2>>& pares)>;

// additive.tsv at `ruta` as this report needs it, as PrepararCompaneros
// makes partners.tsv ready: with --partners, a file of the same N, seed and
// inputs gets the pairs it lacks, unless partners.tsv was just built afresh
// (`deNuevo`), when it is too; without, the file is read when present and
// refused by name when it belongs to other inputs. `aviso` says what was
// done. Throws ErrorFatal naming the file when it is malformed or refused.
std::optional<FicheroAditivo> PrepararAditivo(const std::string& ruta, const std::vector<std::string>& huella,
                                              const std::vector<std::array<std::int32_t, 2>>& pares,
                                              const OpcionesCompaneros& o, bool deNuevo,
                                              const CalculoAditivo& calcular, std::string& aviso);

// What additive.tsv makes of the tested rows.
class FigurasAditivoInforme {
public:
    FigurasAditivoInforme(const FicheroAditivo* f, const std::vector<FilaInforme>& filas,
                          const SeleccionAditivo& sel);
    // The row's p_add; NaN (printed NA) where it has none.
    double PAdd(const FilaInforme& f) const;
    // Why a tested row has none (its pair's reason), or nullptr.
    const std::string* Razon(const FilaInforme& f) const;
    std::uint64_t ConFiguras() const { return conFiguras_; }
    std::uint64_t SinAjuste() const { return sinAjuste_; }  // tested rows whose pair has a reason
    std::uint64_t Faltan() const { return faltan_; }        // tested rows whose pair the file lacks
    bool Leido() const { return leido_; }
    std::int32_t N() const { return n_; }
    std::uint64_t Semilla() const { return semilla_; }

private:
    bool leido_ = false;
    std::int32_t n_ = 0;
    std::uint64_t semilla_ = 0;
    std::unordered_map<std::uint64_t, double> pAdd_;                 // by reading order
    std::unordered_map<std::uint64_t, const std::string*> razones_;  // by reading order
    std::uint64_t conFiguras_ = 0, sinAjuste_ = 0, faltan_ = 0;
};

// The "#" lines of report.tsv that define p_add and count the rows with it;
// `dir` the run directory for the commands that add rows, `maximo` the
// --additive-rows in force.
std::vector<std::string> LineasAditivo(const FigurasAditivoInforme& fig, const SeleccionAditivo& sel,
                                       std::int64_t maximo, const std::string& dir);

}  // namespace trvx
