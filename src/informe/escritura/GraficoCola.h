#pragma once
// The picture of the extreme-value fit: the permutation maxima as the share
// of permutations at or above each (the empirical family-wise tail) and the
// fitted Gumbel's (n / N) (1 - F) on a log scale, the family-wise levels by
// the fit, and the strongest rows' min_Z2 marked on the fitted tail (dashed
// where they lie above every permutation and only the fit speaks).
#include <string>
#include <vector>

namespace trvx {

class AjusteCola;

struct FilaCola {
    std::string etiqueta;
    double minZ2 = 0;
};

// An SVG document; `filas` the rows to mark, strongest first. Needs a fit.
std::string DibujarCola(const AjusteCola& a, const std::vector<FilaCola>& filas);

}  // namespace trvx
