#pragma once
// Goodness of fit of a Gumbel law by the Anderson-Darling statistic, which
// weighs the tails, where the use of the fit lies. With the parameters
// estimated from the same sample the statistic has no fixed table, so its
// p-value comes from a parametric bootstrap that estimates them again in
// every sample drawn.
#include <cstdint>
#include <span>

#include "estadistica/Gumbel.h"

namespace trvx {

// A2 = -n - (1/n) sum_i (2i - 1) [log F(x_(i)) + log(1 - F(x_(n+1-i)))] of
// an ascending sample under g.
double EstadisticoAndersonDarling(std::span<const double> ordenados, const Gumbel& g);

struct BondadAjuste {
    double a2 = 0;  // the sample's statistic at its own fit
    double p = 1;   // (1 + the samples whose A2 >= a2) / (samples + 1)
};

// `muestras` samples of the sample's size drawn from g by SplitMix64 from
// `semilla` (a value x = mu - beta log(-log U), U of next() as
// SplitMix64::Uniforme makes it; the samples one after the other), each
// sorted, fitted by AjustarGumbel and tested at its own fit; `g` is the
// fit of `ordenados`.
BondadAjuste ProbarBondadGumbel(std::span<const double> ordenados, const Gumbel& g, std::uint64_t semilla,
                                int muestras);

}  // namespace trvx
