/*
 * Counts a pair's genotype table in two ways that give the same result: whole 64-bit words of the
 * bit planes combined at once, or one individual's codes at a time. Neither changes the tables.
 */
#include "cocientechi/CeldasPar.h"

namespace trvx {

CeldasPar ContarCeldasPar(const TablaGenotipos& t, std::int32_t j, std::int32_t k) {
    const std::uint64_t* a[4] = {t.Plano(j, 0), t.Plano(j, 1), t.Plano(j, 2), t.Plano(j, 3)};
    const std::uint64_t* b[4] = {t.Plano(k, 0), t.Plano(k, 1), t.Plano(k, 2), t.Plano(k, 3)};
    std::int32_t c[9] = {};
    std::int32_t nulos = 0;
    const std::size_t palabras = t.Palabras();
    for (std::size_t w = 0; w < palabras; ++w) {
        const std::uint64_t b1 = b[1][w], b2 = b[2][w], b3 = b[3][w];
        for (int g1 = 1; g1 <= 3; ++g1) {
            const std::uint64_t x = a[g1][w];
            // With g1 = 2 the row starts at 3 * (2 - 1) = 3, so x & b3 adds to c[5], cell (2, 3).
            c[3 * (g1 - 1) + 0] += Popcount(x & b1);
            c[3 * (g1 - 1) + 1] += Popcount(x & b2);
            c[3 * (g1 - 1) + 2] += Popcount(x & b3);
        }
        // OR, not two separate counts, so an individual missing in both variables counts once.
        nulos += Popcount(a[0][w] | b[0][w]);
    }
    CeldasPar r;
    for (std::size_t i = 0; i < 9; ++i) r.celda[i] = c[i];
    r.nulos = nulos;
    return r;
}

CeldasPar ContarCeldasParEscalar(const TablaGenotipos& t, std::int32_t j, std::int32_t k) {
    CeldasPar r;
    for (std::int64_t i = 1; i <= t.NumIndividuos(); ++i) {
        const int cj = t.Codigo(j, i), ck = t.Codigo(k, i);
        if (cj == 0 || ck == 0)
            ++r.nulos;
        else if (cj <= 3 && ck <= 3)
            ++r.celda[static_cast<std::size_t>(3 * (cj - 1) + (ck - 1))];
    }
    return r;
}

}  // namespace trvx
