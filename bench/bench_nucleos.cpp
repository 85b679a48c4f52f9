// Pair and triple rates of the block kernels at four sample sizes, on
// synthetic sets shaped like real genotypes (cases about equal to controls,
// allele frequencies 0.05..0.5 in Hardy-Weinberg proportions, 1% missing,
// Z2 >= 10.83, correction 0.5, hard scan).
//
// - BM_Tamanos/casos:T/nucleo:N: pairs per second of one worker's study-1
//   sweep (counts, screen, exact test of what the screen leaves, blocked as
//   the scan blocks it) of every kernel this processor runs, at T cases and
//   T - 6 controls; `referencia_Mpares_s` is the best pair rate measured
//   for that size by a kernel microbenchmark on a 15-core Zen 3 (AVX2, no
//   AVX-512), `frente_referencia` our rate over it; for the 512-bit
//   kernels `frente_512` is our rate over the AVX-512 VPOPCNTDQ
//   microbenchmark's best at that size (239, 79.7, 45.8 and 24.5 M pairs/s
//   on a 15-core Zen 5), a figure to take only from runs side by side with
//   it on the same machine, since that machine's speed drifts. Three runs: the
//   median rate (`pares_s`) and the best (`pares_s_mejor`, the shortest run).
// - BM_TamanosTriples/casos:T/nucleo:N: the same for triples (prefix of two
//   variables), with `triples_por_pares`, the triple rate over the pair rate
//   of the same kernel and size: five rounds of a pair sweep then a triple
//   sweep, about a fifth of a second each, the median of the rounds'
//   ratios. The machine's speed may change between one minute and the
//   next; a ratio of runs taken side by side does not depend on it.
// - BM_NucleoTodos/casos:T: the chosen kernel's study-1 pair sweep in one
//   thread, then in one thread per core at once, each thread on the same
//   work with its own sweep over one shared interleaved table, as the
//   workers share it. `por_nucleo` is the all-core rate per thread over the
//   one-thread rate: what the kernel keeps per core when every core is busy
//   on a table that the last-level cache holds (shared vector units, the
//   clock of a loaded processor); a scan that streams a larger table from
//   memory leaves the vector units idle more often and may keep more.
// - BM_TechoVectorial: a loop of 256-bit byte popcounts in registers only
//   (no memory traffic at all), in one thread, then in one thread per core;
//   `por_nucleo` as above. It shows what vector work that keeps the vector
//   units busy every cycle keeps per core with every core busy: where
//   virtual processors share a core's vector units (hyperthreads of the
//   host) or the clock drops, it falls well below 1.
//
// Every figure carries `carga`, the one-minute load average at its end:
// other work on the machine shows there.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

constexpr double kUmbral = 10.83, kCorreccion = 0.5;

// Cases per group (controls: 6 fewer), the best known pair rate at that
// size in M pairs/s (AVX2, Zen 3), the best pair rate of the AVX-512
// VPOPCNTDQ microbenchmark at the same size per group on a Zen 5 (its
// pairs also count study 2 where study 1 passes), and the variables of the
// set (enough that the stream of last variables leaves the second-level
// cache).
struct Tamano {
    int casos;
    double referencia, referencia512;
    int variables;
};
constexpr Tamano kTamanos[] = {
    {233, 64.0, 239, 16000}, {1253, 14.5, 79.7, 6000}, {2503, 8.0, 45.8, 4000}, {5003, 4.3, 24.5, 3000}};

const Tamano& TamanoDe(int casos) {
    for (const Tamano& t : kTamanos)
        if (t.casos == casos) return t;
    return kTamanos[0];
}

TablaGenotipos Tabla(const Matriz& m, int individuos) {
    TablaGenotipos t(static_cast<std::int32_t>(m.size()), individuos);
    for (std::size_t v = 0; v < m.size(); ++v) t.RellenarVariable(static_cast<std::int32_t>(v + 1), m[v]);
    return t;
}

// Study 1's tables of one size, made once.
struct Estudio {
    TablaGenotipos f, c;
};

const Estudio& EstudioDe(const Tamano& t) {
    static std::map<int, Estudio> hechos;
    auto it = hechos.find(t.casos);
    if (it != hechos.end()) return it->second;
    std::mt19937_64 azar(static_cast<unsigned>(2026 + t.casos));
    const std::vector<double> frecuencias = FrecuenciasAleatorias(azar, t.variables, 0.05, 0.5);
    const Matriz F = MatrizFrecuencias(azar, frecuencias, t.casos, 0.01);
    const Matriz C = MatrizFrecuencias(azar, frecuencias, t.casos - 6, 0.01);
    return hechos.emplace(t.casos, Estudio{Tabla(F, t.casos), Tabla(C, t.casos - 6)}).first->second;
}

// The study-1 sweep of m prefixes, blocked as the scan blocks them: the
// pair prefixes u = 1..m, or (orden 2) the triple prefixes (1, u) for u =
// 2..m + 1, each against every last variable w > u. Returns the
// combinations, adds the passes.
std::uint64_t Barrer(BarridoBloques& barrido, int orden, int m, std::uint64_t& pasan) {
    const int n = barrido.NumVariables(), B = BloqueDe(barrido.Casos().Palabras());
    std::vector<PrefijoBloque> bloque(static_cast<std::size_t>(B));
    PrefijoBloque primera;
    primera.f.Iniciar(barrido.Casos(), 1);
    primera.c.Iniciar(barrido.Controles(), 1);
    const int desde = orden == 2 ? 2 : 1, hasta = std::min(n - 1, desde + m - 1);
    std::uint64_t combinaciones = 0;
    for (int u0 = desde; u0 <= hasta; u0 += B) {
        const int u1 = std::min(hasta, u0 + B - 1);
        for (int u = u0; u <= u1; ++u) {
            PrefijoBloque& p = bloque[static_cast<std::size_t>(u - u0)];
            if (orden == 2) {
                p.f.Extender(primera.f, barrido.Casos(), u);
                p.c.Extender(primera.c, barrido.Controles(), u);
            } else {
                p.f.Iniciar(barrido.Casos(), u);
                p.c.Iniciar(barrido.Controles(), u);
            }
            combinaciones += static_cast<std::uint64_t>(n - u);
        }
        barrido.RecorrerPares(bloque, u0, u1, orden == 2 ? &primera : nullptr,
                              [&](std::int32_t, std::int32_t, int) { ++pasan; });
    }
    return combinaciones;
}

// The study-1 sweep of one kernel (range(1), TipoNucleo) at one size
// (range(0), cases), and the prefixes that take it about `segundos` seconds
// at the reference pair rate (the scalar kernel a tenth of that).
struct Sesion {
    const Tamano& t;
    TipoNucleo tipo;
    CriterioZ criterio;
    BarridoBloques barrido;
    explicit Sesion(const benchmark::State& state)
        : t(TamanoDe(static_cast<int>(state.range(0)))),
          tipo(static_cast<TipoNucleo>(state.range(1))),
          criterio(t.casos, t.casos - 6, kCorreccion, kUmbral),
          barrido(EstudioDe(t).f, EstudioDe(t).c, NucleoDe(tipo), criterio) {}
    int Prefijos(double segundos) const {
        double objetivo = segundos * 1e6 * t.referencia;
        if (tipo == TipoNucleo::Escalar) objetivo /= 10;
        return std::max(1, static_cast<int>(objetivo / t.variables + 1));
    }
    // Combinations per second of one sweep of `prefijos` prefixes.
    double Tasa(int orden, int prefijos, std::uint64_t& pasan) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::uint64_t combinaciones = Barrer(barrido, orden, prefijos, pasan);
        return static_cast<double>(combinaciones) / Segundos(t0);
    }
};

// The median and the best (the shortest run) of a list of rates.
struct Tasas {
    double mediana = 0, mejor = 0;
};

Tasas MedianaYMejor(std::vector<double> tasas) {
    std::sort(tasas.begin(), tasas.end());
    return {tasas[tasas.size() / 2], tasas.back()};
}

bool Disponible(benchmark::State& state) {
    const auto tipo = static_cast<TipoNucleo>(state.range(1));
    if (NucleoDisponible(tipo)) return true;
    state.SkipWithError((std::string("this processor does not run ") + NombreNucleo(tipo)).c_str());
    for (auto _ : state) {
    }
    return false;
}

void BM_Tamanos(benchmark::State& state) {
    if (!Disponible(state)) return;
    Sesion x(state);
    const int prefijos = x.Prefijos(0.5);  // half a second a run
    std::vector<double> tasas;
    std::uint64_t pasan = 0;
    for (auto _ : state)
        for (int vez = 0; vez < 3; ++vez) tasas.push_back(x.Tasa(1, prefijos, pasan));
    benchmark::DoNotOptimize(pasan);
    const Tasas tasa = MedianaYMejor(tasas);
    state.SetLabel(NombreNucleo(x.tipo));
    state.counters["carga"] = CargaMedia();
    state.counters["pares_s"] = tasa.mediana;
    state.counters["pares_s_mejor"] = tasa.mejor;
    state.counters["referencia_Mpares_s"] = x.t.referencia;
    state.counters["frente_referencia"] = tasa.mediana / (x.t.referencia * 1e6);
    if (x.tipo == TipoNucleo::Avx512Vpopcnt || x.tipo == TipoNucleo::Avx512Bw)
        state.counters["frente_512"] = tasa.mediana / (x.t.referencia512 * 1e6);
}

void BM_TamanosTriples(benchmark::State& state) {
    if (!Disponible(state)) return;
    Sesion x(state);
    // About a fifth of a second a sweep, triples at a third of the pair rate.
    const int pares = x.Prefijos(0.2), triples = x.Prefijos(0.2 / 3);
    std::vector<double> tasasTriples, cocientes;
    std::uint64_t pasan = 0;
    for (auto _ : state) {
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            const double p = x.Tasa(1, pares, pasan), q = x.Tasa(2, triples, pasan);
            tasasTriples.push_back(q);
            cocientes.push_back(q / p);
        }
    }
    benchmark::DoNotOptimize(pasan);
    const Tasas tasa = MedianaYMejor(tasasTriples);
    state.SetLabel(NombreNucleo(x.tipo));
    state.counters["carga"] = CargaMedia();
    state.counters["triples_s"] = tasa.mediana;
    state.counters["triples_s_mejor"] = tasa.mejor;
    state.counters["triples_por_pares"] = MedianaYMejor(cocientes).mediana;
}

void ArgumentosTamanos(benchmark::internal::Benchmark* b, bool triples) {
    b->ArgNames({"casos", "nucleo"});
    for (const Tamano& t : kTamanos) {
        if (triples && t.casos < 1000) continue;  // the large sizes only
        for (TipoNucleo k : {TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt})
            b->Args({t.casos, static_cast<int>(k)});
    }
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

// The best of three runs of `hilos` threads at once, thread h doing
// trabajo(h), which returns its units of work: all the threads' units over
// the time of the slowest.
template <class Trabajo>
double MejorTasaHilos(int hilos, Trabajo&& trabajo) {
    double mejor = 0;
    for (int vez = 0; vez < 3; ++vez) {
        std::vector<double> unidades(static_cast<std::size_t>(hilos));
        const auto t0 = std::chrono::steady_clock::now();
        {
            std::vector<std::jthread> hilosEnMarcha;
            for (int h = 0; h < hilos; ++h)
                hilosEnMarcha.emplace_back([&, h] { unidades[static_cast<std::size_t>(h)] = trabajo(h); });
        }
        const double s = Segundos(t0);
        double total = 0;
        for (const double u : unidades) total += u;
        mejor = std::max(mejor, total / s);
    }
    return mejor;
}

// Pairs per second of `hilos` threads sweeping the same prefixes at once,
// each with its own sweep over one shared interleaved table.
double TasaHilos(const Tamano& t, int hilos, int prefijos) {
    const Estudio& e = EstudioDe(t);
    const CriterioZ criterio(t.casos, t.casos - 6, kCorreccion, kUmbral);
    const auto tablas = std::make_shared<const TablasEntrelazadas>(e.f, e.c);
    return MejorTasaHilos(hilos, [&](int) {
        BarridoBloques barrido(tablas, NucleoDe(NucleoElegido()), criterio);
        std::uint64_t pasan = 0;
        const std::uint64_t combinaciones = Barrer(barrido, 1, prefijos, pasan);
        benchmark::DoNotOptimize(pasan);
        return static_cast<double>(combinaciones);
    });
}

void BM_NucleoTodos(benchmark::State& state) {
    const Tamano& t = TamanoDe(static_cast<int>(state.range(0)));
    const int nucleos = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // About a second a run for one thread.
    const int prefijos = std::max(1, static_cast<int>(1e6 * t.referencia / t.variables + 1));
    double uno = 0, todos = 0;
    for (auto _ : state) {
        uno = TasaHilos(t, 1, prefijos);
        todos = TasaHilos(t, nucleos, prefijos);
    }
    state.SetLabel(std::string(NombreNucleo(NucleoElegido())) + ", " + std::to_string(nucleos) + " threads");
    state.counters["pares_s_uno"] = uno;
    state.counters["pares_s_todos"] = todos;
    state.counters["por_nucleo"] = todos / uno / nucleos;
    state.counters["carga"] = CargaMedia();
}

// Byte popcounts of eight independent 256-bit chains, `vueltas` rounds; the
// result keeps the loop from being dropped.
__attribute__((target("avx2"))) std::uint64_t PopcountsEnRegistros(std::uint32_t semilla, long vueltas) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i tabla = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2,
                                           2, 3, 2, 3, 3, 4);
    __m256i a[8], suma = _mm256_setzero_si256();
    for (int k = 0; k < 8; ++k) a[k] = _mm256_set1_epi32(static_cast<int>(semilla * 7 + static_cast<std::uint32_t>(k)));
    for (long i = 0; i < vueltas; ++i) {
        for (int k = 0; k < 8; ++k) {
            const __m256i x = _mm256_and_si256(a[k], a[(k + 1) & 7]);
            const __m256i bajo = _mm256_shuffle_epi8(tabla, _mm256_and_si256(x, nibble));
            const __m256i alto = _mm256_shuffle_epi8(tabla, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
            suma = _mm256_add_epi8(suma, _mm256_add_epi8(bajo, alto));
            a[k] = _mm256_add_epi32(a[k], bajo);
        }
    }
    return static_cast<std::uint64_t>(_mm256_extract_epi64(suma, 0));
}

// Rounds per second of `hilos` threads at once.
double VueltasPorSegundo(int hilos, long vueltas) {
    return MejorTasaHilos(hilos, [&](int h) {
        const std::uint64_t r = PopcountsEnRegistros(static_cast<std::uint32_t>(h + 1), vueltas);
        benchmark::DoNotOptimize(r);
        return static_cast<double>(vueltas);
    });
}

void BM_TechoVectorial(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("this processor does not run avx2");
        for (auto _ : state) {
        }
        return;
    }
    const int nucleos = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    constexpr long kVueltas = 50'000'000;  // about half a second a thread
    double uno = 0, todos = 0;
    for (auto _ : state) {
        uno = VueltasPorSegundo(1, kVueltas);
        todos = VueltasPorSegundo(nucleos, kVueltas);
    }
    state.SetLabel(std::to_string(nucleos) + " threads");
    state.counters["vueltas_s_uno"] = uno;
    state.counters["vueltas_s_todos"] = todos;
    state.counters["por_nucleo"] = todos / uno / nucleos;
    state.counters["carga"] = CargaMedia();
}

BENCHMARK(BM_Tamanos)->Apply([](benchmark::internal::Benchmark* b) { ArgumentosTamanos(b, false); });
BENCHMARK(BM_TamanosTriples)->Apply([](benchmark::internal::Benchmark* b) { ArgumentosTamanos(b, true); });
BENCHMARK(BM_NucleoTodos)
    ->ArgName("casos")
    ->Arg(233)
    ->Arg(1253)
    ->Arg(2503)
    ->Arg(5003)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TechoVectorial)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
