#pragma once
// The generalised extreme-value law
// F(x) = exp(-(1 + xi (x - mu) / sigma)^(-1 / xi)), which is the Gumbel law
// at xi = 0, heavy-tailed for xi > 0 and bounded above for xi < 0: fitted
// beside a Gumbel, its shape xi with a standard error says whether the
// maxima's tail is exponential.
#include <optional>
#include <span>

namespace trvx {

struct Gev {
    double mu = 0, sigma = 1, xi = 0;
    double seXi = 0;  // the standard error of xi from the observed information
};

// The log-likelihood of x under (mu, sigma, xi); -inf where a value lies
// outside the law's support (1 + xi z <= 0) or sigma <= 0. Smooth through
// xi = 0, where it is the Gumbel one.
double LogVerosimilitudGev(std::span<const double> x, double mu, double sigma, double xi);

// The maximum likelihood fit of an ascending sample of finite values, by
// damped Newton steps from the sample's Gumbel fit; seXi is the square root
// of the xi element of the inverse of the observed information (minus the
// log-likelihood's Hessian) at the fit. nullopt when the steps do not
// converge, when the information there is not positive definite, when xi
// ends at or below -1 (where the likelihood has no proper maximum), or when
// the sample has fewer than three values or no spread.
std::optional<Gev> AjustarGev(std::span<const double> ordenados);

}  // namespace trvx
