/*
 * Turns a row's weakest-study Z2 into a joint p, caps its Bonferroni product and compares the
 * signs of the studies' effects.
 */
#include "informe/cifras/Significacion.h"

#include <cmath>

#include "informe/cifras/TablaInforme.h"

namespace trvx {

double ValorPConjunto(double minZ2, std::int32_t S) {
    const double p = ValorPBilateral(std::sqrt(minZ2));
    double r = p;
    for (std::int32_t s = 2; s <= S; ++s) r *= p;
    return r;
}

double ValorPBonferroni(double pConjunto, double pruebas) {
    const double r = pConjunto * pruebas;
    // Without the isnan test a NaN would fail r < 1 and come out as 1.
    return std::isnan(r) ? r : r < 1 ? r : 1.0;
}

bool MismaDireccion(std::span<const double> z) {
    SignosEstudios signos;
    for (const double x : z) signos.Anadir(x);
    return signos.Misma();
}

}  // namespace trvx
