#pragma once
// The Gumbel law F(x) = exp(-exp(-(x - mu) / beta)), the law of maxima of
// many variables whose tails decay exponentially, and its maximum
// likelihood fit.
//
// Every function here takes a sample sorted ascending and sums it in that
// order, so that the figures depend on the values alone, not on the order
// in which they were gathered.
#include <optional>
#include <span>

namespace trvx {

struct Gumbel {
    double mu = 0;    // location
    double beta = 1;  // scale, above 0
};

// The maximum likelihood fit of an ascending sample of finite values: beta
// solves the scale equation beta = mean(x) - sum(x e^(-x/beta)) / sum(e^(-x/beta))
// (one root, by safeguarded Newton steps), then
// mu = -beta log(mean(e^(-x/beta))). nullopt for fewer than two values or
// when all are equal (a scale of 0).
std::optional<Gumbel> AjustarGumbel(std::span<const double> ordenados);

// The log-likelihood of the sample under g.
double LogVerosimilitudGumbel(std::span<const double> x, const Gumbel& g);

// 1 - F(x), as -expm1(-exp(-z)) with z = (x - mu) / beta: a small positive
// number far in the tail, not 1 - 1. Underflows to 0 beyond z of about 745.
double ColaGumbel(double x, const Gumbel& g);
// log F(x) and log(1 - F(x)), finite wherever the double range allows.
double LogDistribucionGumbel(double x, const Gumbel& g);
double LogColaGumbel(double x, const Gumbel& g);
// The x with F(x) = q, for q in (0, 1).
double CuantilGumbel(double q, const Gumbel& g);
// The x with 1 - F(x) = c, for c in (0, 1), exact for small c.
double CuantilColaGumbel(double c, const Gumbel& g);

}  // namespace trvx
