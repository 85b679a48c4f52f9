#pragma once
// The main-effects logistic model of one study and two variables, fitted by
// maximum likelihood: logit P(case) = alpha + beta[c1] + gamma[c2], the two
// variables' codes as factors of five levels (0 missing, 1, 2, 3, and 4 for
// the codes 4 to 9), with no interaction term. The individuals enter as the
// 5 x 5 table of their cells: how many hold codes (c1, c2), and how many of
// those are cases.
//
// The fit is the one a generalised linear model of the binomial family with
// the logit link makes of the individuals themselves:
// - first, every level of either factor whose individuals are all cases (or
//   all controls) gets fitted probability exactly 1 (or 0) and leaves the
//   fit; this is repeated until no level is pure;
// - the rest is fitted by iteratively reweighted least squares from zero
//   coefficients, with an intercept and one indicator for each level present
//   beyond the lowest of each factor; a column that the earlier ones span
//   over the individuals (an aliased column) is dropped;
// - the iterations stop when |change of deviance| / (|deviance| + 0.1) <
//   1e-8, the deviance being -2 log-likelihood of the individuals; at most 25.
// A fit that does not stop in 25 iterations, or whose fitted probabilities
// outside the pure levels come within 1e-6 of 0 or 1 (a quasi-separation:
// the likelihood grows without end along some direction, and the
// iterations stop on the deviance with such cells near 1e-9), is no fit.
#include <array>
#include <cstdint>

namespace trvx {

inline constexpr int kNivelesAditivo = 5;

// The cells of one study: individuals and cases by codes (c1, c2).
struct CeldasAditivo {
    std::array<std::array<std::int64_t, kNivelesAditivo>, kNivelesAditivo> total{}, casos{};
};

enum class EstadoAjuste { kAjustado, kSinConvergencia, kSeparacion };

struct AjusteAditivo {
    EstadoAjuste estado = EstadoAjuste::kAjustado;
    int iteraciones = 0;
    // The fitted probability of a case in cell (c1, c2); 0 where no
    // individual holds it.
    std::array<std::array<double, kNivelesAditivo>, kNivelesAditivo> p{};
};

AjusteAditivo AjustarAditivo(const CeldasAditivo& celdas);

}  // namespace trvx
