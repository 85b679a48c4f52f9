// Memory and load speed of the bit-plane genotype tables.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "datos/CodificarLinea.h"
#include "datos/TablaGenotipos.h"

namespace {

// Bytes per variable of one loaded study group, against the bound of four
// planes of ceil(N/64) words.
void BM_MemoriaTabla(benchmark::State& state) {
    const auto n = state.range(0);
    const int variables = 2000;
    std::mt19937_64 azar(1);
    std::string linea(static_cast<std::size_t>(n), '1');
    for (auto& c : linea) c = static_cast<char>('0' + azar() % 4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        trvx::TablaGenotipos t(variables, n);
        for (int v = 1; v <= variables; ++v) t.RellenarVariable(v, linea);
        bytes = t.Bytes();
        benchmark::DoNotOptimize(t.Plano(variables, 3));
    }
    state.counters["individuals"] = static_cast<double>(n);
    state.counters["bytes_per_variable"] = static_cast<double>(bytes) / variables;
    state.counters["bound_per_variable"] = static_cast<double>(4 * ((n + 63) / 64) * 8);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(variables) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoriaTabla)->Arg(300)->Arg(920)->Arg(5000)->Unit(benchmark::kMillisecond);

// Characters per second of the two coders of 64 characters into four plane
// words (0: portable, 1: 16-byte compares), on a line of all byte values.
void BM_CodificarBloque(benchmark::State& state) {
    const bool sse2 = state.range(0) == 1;
    if (sse2 && !trvx::HayCodificacionSse2()) {
        state.SkipWithError("16-byte coder not built");
        return;
    }
    std::mt19937_64 azar(3);
    std::string linea(1 << 16, '0');
    for (auto& c : linea) c = static_cast<char>(azar() % 256);
    for (auto _ : state) {
        std::uint64_t suma = 0;
        for (std::size_t i = 0; i < linea.size(); i += 64) {
            const trvx::PalabrasCodigos p =
                sse2 ? trvx::CodificarBloqueSse2(linea.data() + i) : trvx::CodificarBloqueEscalar(linea.data() + i);
            suma += p.plano[0] ^ p.plano[1] ^ p.plano[2] ^ p.plano[3] ^ p.otros;
        }
        benchmark::DoNotOptimize(suma);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(linea.size()));
}
BENCHMARK(BM_CodificarBloque)->Arg(0)->Arg(1);

}  // namespace
