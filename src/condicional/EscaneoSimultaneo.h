#pragma once
// Simultaneous scan of the conditional analysis: every combination of K
// selected variables (K = 2..5) whose first member is the selected variable at
// a given position, the further members at strictly increasing later
// positions, so that each set of selected variables is visited exactly once
// over all positions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "escaneo/Evaluacion.h"
#include "escaneo/Registros.h"

namespace trvx {

// Visits the combinations that start at `posicion` (1-based, position p is
// PVariables[p - 1]) and lie within positions 1..numSeleccionadas, the later
// positions varying fastest from the last member; for each, the genotype
// groups 1..3 of every member, the first member's group changing slowest.
// With tipo 1 only the pattern of all groups 1 is visited (the fuzzy
// evaluation walks the groups itself). Calls evaluar(X, G) for each.
template <int K, class Evaluar>
void RecorrerSimultaneo(const std::vector<std::int32_t>& PVariables, std::int32_t posicion,
                        std::int32_t numSeleccionadas, std::int32_t tipo, Evaluar&& evaluar) {
    static_assert(K >= 2 && K <= 5);
    if (posicion < 1 || posicion + (K - 1) > numSeleccionadas) return;
    auto entrada = [&](std::int32_t p) { return PVariables[static_cast<std::size_t>(p - 1)]; };

    std::array<std::int32_t, K> pos;  // positions of the members
    pos[0] = posicion;
    for (int i = 1; i < K; ++i) pos[static_cast<std::size_t>(i)] = posicion + i;
    for (;;) {
        Variables<K> X;
        for (int i = 0; i < K; ++i) X[static_cast<std::size_t>(i)] = entrada(pos[static_cast<std::size_t>(i)]);
        Grupos<K> G;
        G.fill(1);
        for (;;) {
            evaluar(X, G);
            if (tipo == 1) break;
            int i = K - 1;
            while (i >= 0 && G[static_cast<std::size_t>(i)] == 3) G[static_cast<std::size_t>(i--)] = 1;
            if (i < 0) break;
            ++G[static_cast<std::size_t>(i)];
        }
        // Next set of later positions: member i may reach numSeleccionadas - (K - 1 - i).
        int i = K - 1;
        while (i >= 1 && pos[static_cast<std::size_t>(i)] == numSeleccionadas - (K - 1 - i)) --i;
        if (i < 1) return;
        ++pos[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < K; ++j) pos[static_cast<std::size_t>(j)] = pos[static_cast<std::size_t>(j - 1)] + 1;
    }
}

// RealizarSimultaneoDigenico .. RealizarSimultaneoPentagenico for K = 2..5:
// every visited combination and group pattern is handed to the combination
// evaluation, the fuzzy stop flag cleared before each call.
template <int K>
void RealizarSimultaneo(const ContextoEvaluacion& ctx, EstadoTrabajador& estado,
                        const std::vector<std::int32_t>& PVariables, std::int32_t posicion,
                        std::int32_t numSeleccionadas);

}  // namespace trvx
