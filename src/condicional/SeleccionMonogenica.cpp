/*
 * Tests one variable at a time against case status: for every study in the range it counts, in the
 * genotype bit planes, how many cases and controls hold each code, and passes those counts to the
 * Z test. The first group that reaches the threshold ends the search.
 */
#include "condicional/SeleccionMonogenica.h"

#include <cstddef>

#include "estadistica/TestZ.h"

namespace trvx {

namespace {

// Number of individuals of the table that hold `codigo` for variable v: the
// popcount of its plane (padding bits are zero).
double ContarCodigo(const TablaGenotipos& t, std::int32_t v, int codigo) {
    const std::uint64_t* plano = t.Plano(v, codigo);
    std::int64_t n = 0;
    for (std::size_t w = 0; w < t.Palabras(); ++w) n += Popcount(plano[w]);
    return static_cast<double>(n);
}

}  // namespace

int RealizarMonogenicoCondicional(const AlmacenGenotipos& tablas, double casos, double controles,
                                  std::int32_t variable, double umbral, double correccion, std::int32_t estudio,
                                  std::int32_t numEstudios) {
    for (std::int32_t s = estudio; s <= numEstudios; ++s) {
        // Study numbers start at 1 and the vectors at 0, so study 1 reads pF[0].
        const TablaGenotipos& F = tablas.pF[static_cast<std::size_t>(s - 1)];
        const TablaGenotipos& C = tablas.pC[static_cast<std::size_t>(s - 1)];
        const double nulosF = ContarCodigo(F, variable, 0);
        const double nulosC = ContarCodigo(C, variable, 0);
        for (int g = 1; g <= 3; ++g) {
            const double a = ContarCodigo(F, variable, g);
            const double c = ContarCodigo(C, variable, g);
            const double Z = AplicarTestZ(casos, controles, a, c, correccion, nulosF, nulosC);
            // Squaring accepts both directions of association: with umbral 4, a Z of -2.5 gives
            // 6.25 and passes.
            if (Z * Z >= umbral) return 1;
        }
    }
    return 0;
}

}  // namespace trvx
