// The extreme-value fit of the report at N = 10,000 permutation maxima: the
// Gumbel fit, the GEV fit with its information, and Anderson-Darling with
// its bootstrap of 200 samples of 10,000 re-fitted; that is, all that the
// report computes from permutations.tsv beyond p_fwer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "estadistica/SplitMix64.h"
#include "informe/cifras/AjusteCola.h"
#include "informe/cifras/Permutaciones.h"

namespace {

void BM_AjusteCola(benchmark::State& estado) {
    const std::size_t N = static_cast<std::size_t>(estado.range(0));
    trvx::SplitMix64 azar(11);
    std::vector<double> T(N);
    for (double& t : T) t = trvx::FiguraImpresa(20 - 1.6 * std::log(-std::log(azar.Uniforme())));
    const trvx::MaximosPermutados m(T, 3);
    for (auto _ : estado) {
        const trvx::AjusteCola a(m);
        benchmark::DoNotOptimize(&a);
        benchmark::ClobberMemory();
    }
    // What the fit found, from one more of it.
    const trvx::AjusteCola a(m);
    estado.counters["beta"] = a.Ley().beta;
    estado.counters["p_bondad"] = a.Bondad().p;
    estado.counters["gev"] = a.LeyGev() ? 1 : 0;
}
BENCHMARK(BM_AjusteCola)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
