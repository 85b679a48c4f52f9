#pragma once
// p_add's draws: case labels drawn from the main-effects model of a row's
// two variables (estadistica/AjusteAditivo.h), and the partner sweeps of
// both variables under them. The draws are part of additive.tsv's meaning,
// so that anyone can make them again from the seed alone:
//
// - for the pair (v1, v2), in study s (1-based), the individuals of F<s>
//   then of C<s>, in file order, that hold at least one code other than 0
//   (the others keep their group), each with its codes c1 at v1 and c2 at v2
//   in five levels (0 missing, 1, 2, 3, and 4 for the codes 4 to 9);
// - the model logit P(case) = alpha + beta[c1] + gamma[c2] fitted on them,
//   with its fitted probability p(c1, c2) for each;
// - for draw b (1..N), next() is SplitMix64 from the state
//   (S * 0x9E3779B97F4A7C15) XOR (b * 0xBF58476D1CE4E5B9) XOR
//   (s * 0x94D049BB133111EB) XOR (v1 * 0xD1B54A32D192ED03) XOR
//   (v2 * 0xA0761D6478BD642F) XOR 0x2545F4914F6CDD1D, mod 2^64;
// - each individual in turn draws u = ((next() >> 11) + 0.5) * 2^-53 and is
//   a case when u < p(c1, c2); when the cases drawn are not as many as the
//   study's own, the whole study is drawn again, the stream going on, at
//   most 100,000 times.
//
// T_b(v, g) is then the partner test's T (permutaciones/Companeros.h) under
// draw b's labels: the largest weakest-study Z2 of (v g, u h) over every
// other variable u and group h, the pair (v1, v2) itself included; NaN when
// no such pair has a number in every study.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "estadistica/AjusteAditivo.h"
#include "estadistica/SplitMix64.h"
#include "permutaciones/Barajado.h"
#include "permutaciones/Companeros.h"

namespace trvx {

inline constexpr std::int32_t kMaxIntentosAditivo = 100000;

// The generator of study s in draw b for the pair (v1, v2).
SplitMix64 GeneradorAditivo(std::uint64_t semilla, std::uint64_t b, std::uint64_t s, std::uint64_t v1,
                            std::uint64_t v2);

// The model of one study: the fitted probability of each of its relabelled
// individuals (F's, then C's, in file order), and how many of them are cases.
struct ModeloEstudioAditivo {
    std::vector<double> p;
    std::int64_t casos = 0;
};

// The fit of every study for (v1, v2); `razon` says why there is none (empty
// when every study has its fit).
struct ModeloAditivo {
    std::string razon;
    std::vector<ModeloEstudioAditivo> estudios;
};
ModeloAditivo AjustarModeloAditivo(const AlmacenGenotipos& tablas, const std::vector<ListaEstudio>& listas,
                                   std::int32_t v1, std::int32_t v2);

// One draw of a study from `azar`: the try that kept the study's cases
// (0-based; its labels in `caso` when given, one per individual of m.p), or
// -1 when none of kMaxIntentosAditivo did.
std::int32_t SortearEstudioAditivo(const ModeloEstudioAditivo& m, SplitMix64 azar, std::vector<char>* caso);

// One pair's figures: T_b(v1, g) at maximos[(g - 1) * N + b - 1] and
// T_b(v2, g) at maximos[(2 + g) * N + b - 1]; none, and the reason, when the
// fit or a draw fails.
struct FigurasAditivo {
    std::int32_t v1 = 0, v2 = 0;
    std::string razon;
    std::vector<double> maximos;
};

// The figures of every pair of `pares` (v1 != v2) with N draws, on
// `procesadores` threads (at least 1); they never depend on how many.
// `progreso`, when set, is called now and then from the calling thread with
// the sweeps done and their total. Throws std::bad_alloc.
std::vector<FigurasAditivo> CalcularAditivo(
    const TablasCompaneros& tablas, const std::vector<std::array<std::int32_t, 2>>& pares, std::int32_t N,
    std::uint64_t semilla, int procesadores,
    const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso = {});

}  // namespace trvx
