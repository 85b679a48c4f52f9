/*
 * Computes, for a list of members and N permutations, the maximum of each group tuple, and defines
 * the generators that make each relabelling repeatable. CalcularMaximosCompaneros turns single
 * variables into members and calls CalcularMaximosMiembros, which checks the input, sizes the
 * results and hands the work to Repartir. There it is cut into tasks, and each task runs its
 * sweeps on the BarridoCompanero it is given and writes its figures straight into the results.
 */
#include "permutaciones/Companeros.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "permutaciones/BarridoCompanero.h"
#include "permutaciones/RepartoBarridos.h"

namespace trvx {

namespace {

// M_1 .. M_4 of the member's variables in the generator's state.
constexpr std::uint64_t kMultiplicadores[kMaxVariablesMiembro] = {0xD1B54A32D192ED03ULL, 0xA0761D6478BD642FULL,
                                                                  0xE7037ED1A0B428DBULL, 0x8EBC6AF09C88C6E3ULL};

// The products wrap modulo 2^64. The constants are part of the result's meaning: changing one
// changes the labels that a given seed produces.
std::uint64_t Estado(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, std::uint64_t c) {
    return (semilla * 0x9E3779B97F4A7C15ULL) ^ (p * 0xBF58476D1CE4E5B9ULL) ^ (s * 0x94D049BB133111EBULL) ^
           (c * 0x8CB92BA72F3D8DD7ULL);
}

}  // namespace

SplitMix64 GeneradorCompanero(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, std::uint64_t v,
                              std::uint64_t c) {
    return SplitMix64(Estado(semilla, p, s, c) ^ (v * kMultiplicadores[0]));
}

// The multiplier goes with the position in the member, so the order of the variables matters to
// the state. For a member of one variable this is the same generator as GeneradorCompanero's.
SplitMix64 GeneradorMiembro(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, const Miembro& m,
                            std::uint64_t c) {
    std::uint64_t x = Estado(semilla, p, s, c);
    for (std::size_t i = 0; i < m.size() && i < kMaxVariablesMiembro; ++i)
        x ^= static_cast<std::uint64_t>(m[i]) * kMultiplicadores[i];
    return SplitMix64(x);
}

namespace {

// Members x permutations dealt to threads. A task is a stretch of one
// member's permutations, swept two at a time (the last one alone when N is
// odd): long enough that a thread counts the member's pooled cells for many
// relabellings, short enough that the threads share the last members.
void Repartir(const PreparadoCompaneros& d, const std::vector<Miembro>& variables, std::int32_t N,
              std::uint64_t semilla, int hilos, std::vector<MaximosCompanero>& r,
              const std::function<void(std::uint64_t, std::uint64_t)>& progreso) {
    // Needs N and `hilos` of at least 1, which the caller ensures; clamp would otherwise get an
    // upper bound below its lower one. With 10 members, N = 1000 and 4 threads there are 500 pairs
    // a member and 5000 in all, so a stretch is 5000 / 64 = 78 pairs and each member makes 7
    // tasks, the last of 32 pairs.
    const std::uint64_t pares = (static_cast<std::uint64_t>(N) + 1) / 2;
    const std::uint64_t todos = static_cast<std::uint64_t>(variables.size()) * pares;
    const std::uint64_t tramo = std::clamp<std::uint64_t>(todos / (16 * static_cast<std::uint64_t>(hilos)), 1, pares);
    const std::uint64_t porVariable = (pares + tramo - 1) / tramo;
    const auto tarea = [&](BarridoCompanero& barrido, std::uint64_t t) {
        std::vector<double> T;
        // With 7 tasks a member and stretches of 78 pairs, task 16 is member 2 (0-based), pairs
        // 156 to 233.
        const std::size_t i = static_cast<std::size_t>(t / porVariable);
        const std::uint64_t desde = (t % porVariable) * tramo, hasta = std::min(desde + tramo, pares);
        std::uint64_t hechos = 0;
        for (std::uint64_t j = desde; j < hasta; ++j) {
            // Permutations count from 1, so pair j holds 2j + 1 and 2j + 2. With N = 5, pair 2
            // starts at p = 5 and is swept alone.
            const auto p = static_cast<std::int32_t>(2 * j) + 1;
            const int m = p < N ? 2 : 1;
            const std::size_t grupos = r[i].Grupos();
            T.resize(2 * grupos);
            barrido.Barrer(variables[i], p, m, semilla, T.data());
            // Turns T, ordered by relabelling, into rows of N permutations per group tuple. No two
            // tasks share a member and permutation, so threads write to different entries.
            for (int k = 0; k < m; ++k)
                for (std::size_t g = 0; g < grupos; ++g)
                    r[i].maximos[g * static_cast<std::size_t>(N) + static_cast<std::size_t>(p - 1 + k)] =
                        T[static_cast<std::size_t>(k) * grupos + g];
            hechos += static_cast<std::uint64_t>(m);
        }
        return hechos;
    };
    RepartirBarridos(d, hilos, static_cast<std::uint64_t>(variables.size()) * porVariable,
                     static_cast<std::uint64_t>(variables.size()) * static_cast<std::uint64_t>(N), tarea, progreso);
}

}  // namespace

std::vector<MaximosCompanero> CalcularMaximosCompaneros(
    const TablasCompaneros& tablas, const std::vector<std::int32_t>& variables, std::int32_t N,
    std::uint64_t semilla, int procesadores,
    const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso) {
    std::vector<Miembro> miembros;
    miembros.reserve(variables.size());
    for (const std::int32_t v : variables) miembros.push_back({v});
    return CalcularMaximosMiembros(tablas, miembros, N, semilla, procesadores, progreso);
}

// Results follow the order of `variables`. The maxima are filled with NaN before any sweep, so
// when there is nothing to sweep they are returned that way, with progress reported as complete. A
// negative N counts as 0.
std::vector<MaximosCompanero> CalcularMaximosMiembros(
    const TablasCompaneros& tablas, const std::vector<Miembro>& variables, std::int32_t N, std::uint64_t semilla,
    int procesadores, const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso) {
    std::vector<MaximosCompanero> r(variables.size());
    const std::int32_t porVariable = N > 0 ? N : 0;
    const auto miembros = static_cast<std::uint64_t>(variables.size());
    std::size_t mayor = 0;  // variables of the largest member
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const Miembro& m = variables[i];
        if (m.empty() || m.size() > kMaxVariablesMiembro) throw std::invalid_argument("a member of 1 to 4 variables");
        r[i].variable = m[0];
        r[i].otras.assign(m.begin() + 1, m.end());
        r[i].maximos.assign(r[i].Grupos() * static_cast<std::size_t>(porVariable),
                            std::numeric_limits<double>::quiet_NaN());
        mayor = std::max(mayor, m.size());
    }
    // Some variable must lie outside every member.
    const bool sinPares = !tablas.tablas || tablas.tablas->pF.empty() ||
                          static_cast<std::size_t>(tablas.tablas->pF[0].NumVariables()) <= mayor;
    if (variables.empty() || porVariable == 0 || sinPares) {
        const std::uint64_t total = miembros * static_cast<std::uint64_t>(porVariable);
        if (progreso) progreso(total, total);
        return r;
    }
    const PreparadoCompaneros d(tablas);
    // No more threads than tasks of two relabellings.
    const std::uint64_t pares = miembros * ((static_cast<std::uint64_t>(porVariable) + 1) / 2);
    // A processor count below 1 still gives one thread. One member with N = 5 has 3 pairs, so 8
    // processors give 3 threads.
    const auto hilos = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(procesadores, 1)), pares));
    Repartir(d, variables, porVariable, semilla, hilos, r, progreso);
    return r;
}

}  // namespace trvx
