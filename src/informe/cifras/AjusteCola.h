#pragma once
// The extreme-value fit of the permutation maxima, and the model-based
// family-wise p-value p_fwer_ev that it gives a row.
//
// A permutation's T_p is the maximum of a great many weakest-study Z2 whose
// tails decay exponentially; such maxima follow a Gumbel law. Fitted to the
// n maxima that are numbers, of N permutations, the law gives a row the
// chance that a permutation reaches its min_Z2, (n / N) (1 - F(min_Z2)),
// far below the 1 / (N + 1) that counting can show. The fit is checked by a
// GEV fit (a shape near 0) and by Anderson-Darling with a parametric
// bootstrap.
//
// Every figure is made from the maxima sorted ascending, so that a file
// gathered from parts or ranks gives the same digits; the bootstrap draws
// from SplitMix64 started from the permutations' seed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "estadistica/AndersonDarling.h"
#include "estadistica/Gev.h"
#include "estadistica/Gumbel.h"

namespace trvx {

class MaximosPermutados;

// Maxima with a number that a fit needs, and the bootstrap's samples.
inline constexpr std::size_t kMinimoAjuste = 50;
inline constexpr int kMuestrasBondad = 200;
// The least p_fwer_ev printed: smaller figures are shown as this floor.
inline constexpr double kPisoCola = 1e-300;

// What a row's p_fwer_ev is, and what the page says of it.
struct FiguraCola {
    double p = 1;              // as printed
    bool piso = false;         // the floor kPisoCola stands for a smaller figure
    bool cota = false;         // p_bonferroni was the smaller
    bool extrapolada = false;  // min_Z2 above every permutation: by the fit alone
};

class AjusteCola {
public:
    // Fits the maxima when there are at least kMinimoAjuste numbers, none
    // infinite, not all equal; otherwise Motivo() says why not.
    explicit AjusteCola(const MaximosPermutados& m);

    bool Ajustado() const { return gumbel_.has_value(); }
    // "no extreme-value fit: ...", when there is none.
    const std::string& Motivo() const { return motivo_; }

    // The header lines: the fit with its checks, the levels, what
    // p_fwer_ev is, a rejected fit; or why there is no fit.
    std::vector<std::string> Lineas() const;
    // The line that says that figures of kPisoCola are floors.
    static std::string LineaPiso();

    // (n / N) (1 - F(x)) of the printed figure of x by the fit alone, as
    // -expm1(-exp(-z)), 0 beyond z = 700; 1 for NaN. Needs Ajustado().
    double PorAjuste(double minZ2) const;
    // p_fwer_ev of a row: the smaller of PorAjuste and p_bonferroni, at least
    // kPisoCola; 1 for a NaN min_Z2.
    FiguraCola Evaluar(double minZ2, double pBonferroni) const;
    // The least printed figure A such that a printed min_Z2 >= A exactly when
    // PorAjuste(min_Z2) <= alfa; nullopt beyond the doubles.
    std::optional<double> Nivel(double alfa) const;

    const Gumbel& Ley() const { return *gumbel_; }
    const std::optional<Gev>& LeyGev() const { return gev_; }
    const BondadAjuste& Bondad() const { return bondad_; }
    // Goodness of fit p below 0.01.
    bool Rechazado() const { return bondad_.p < 0.01; }
    // The maxima with a number, ascending, and N.
    const std::vector<double>& Ordenados() const { return ordenados_; }
    std::uint64_t N() const { return n_; }

private:
    std::uint64_t n_ = 0;
    std::vector<double> ordenados_;
    std::optional<Gumbel> gumbel_;
    std::optional<Gev> gev_;
    BondadAjuste bondad_;
    std::string motivo_;
};

// "5%", "1%", "0.1%" and their levels.
struct NivelCola {
    const char* nombre;
    double alfa;
};
inline constexpr NivelCola kNivelesCola[3] = {{"5%", 0.05}, {"1%", 0.01}, {"0.1%", 0.001}};

struct FilaInforme;

// The p_fwer_ev of a ranked row of S studies, p_bonferroni taken over
// `pruebas` genotype groups as its column is.
FiguraCola FiguraFila(const AjusteCola& a, const FilaInforme& f, std::int32_t S, double pruebas);

}  // namespace trvx
