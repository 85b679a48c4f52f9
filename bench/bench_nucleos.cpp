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
//   AVX-512), `frente_referencia` our rate over it. Three runs: the
//   median rate (`pares_s`) and the best (`pares_s_mejor`, the shortest run).
// - BM_TamanosTriples/casos:T/nucleo:N: the same for triples (prefix of two
//   variables), with `triples_por_pares`, the triple rate over the pair rate
//   of the same kernel and size measured in the same run.
//
// Every figure carries `carga`, the one-minute load average at its end:
// other work on the machine shows there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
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
// size in M pairs/s and the variables of the set (enough that the stream of
// last variables leaves the second-level cache).
struct Tamano {
    int casos;
    double referencia;
    int variables;
};
constexpr Tamano kTamanos[] = {{233, 64.0, 16000}, {1253, 14.5, 6000}, {2503, 8.0, 4000}, {5003, 4.3, 3000}};

const Tamano& TamanoDe(int casos) {
    for (const Tamano& t : kTamanos)
        if (t.casos == casos) return t;
    return kTamanos[0];
}

double CargaMedia() {
    double carga = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &carga) != 1) carga = -1;
        std::fclose(f);
    }
    return carga;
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

// Combinations per second of one kernel at one size in three runs: the
// median and the best (the shortest run); range(0): cases, range(1): kernel
// (TipoNucleo), orden 1 pairs, 2 triples.
struct Tasas {
    double mediana = 0, mejor = 0;
};

Tasas Medir(benchmark::State& state, int orden) {
    const Tamano& t = TamanoDe(static_cast<int>(state.range(0)));
    const auto tipo = static_cast<TipoNucleo>(state.range(1));
    const Estudio& e = EstudioDe(t);
    const CriterioZ criterio(t.casos, t.casos - 6, kCorreccion, kUmbral);
    BarridoBloques barrido(e.f, e.c, NucleoDe(tipo), criterio);
    // A tenth to half a second a run with the vector kernels; the scalar
    // one gets a tenth of the work.
    double objetivo = 0.5e6 * t.referencia * (orden == 2 ? 0.1 : 1.0);
    if (tipo == TipoNucleo::Escalar) objetivo /= 10;
    const int prefijos = std::max(1, static_cast<int>(objetivo / t.variables + 1));
    std::vector<double> tasas;
    std::uint64_t pasan = 0;
    for (auto _ : state) {
        for (int vez = 0; vez < 3; ++vez) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::uint64_t combinaciones = Barrer(barrido, orden, prefijos, pasan);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            tasas.push_back(static_cast<double>(combinaciones) / s);
        }
    }
    benchmark::DoNotOptimize(pasan);
    state.SetLabel(NombreNucleo(tipo));
    state.counters["carga"] = CargaMedia();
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

// Pair rates of the last run per (cases, kernel), for the triples' ratio.
std::map<std::pair<int, int>, double>& TasasPares() {
    static std::map<std::pair<int, int>, double> tasas;
    return tasas;
}

void BM_Tamanos(benchmark::State& state) {
    if (!Disponible(state)) return;
    const Tasas tasa = Medir(state, 1);
    TasasPares()[{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}] = tasa.mediana;
    const double referencia = TamanoDe(static_cast<int>(state.range(0))).referencia;
    state.counters["pares_s"] = tasa.mediana;
    state.counters["pares_s_mejor"] = tasa.mejor;
    state.counters["referencia_Mpares_s"] = referencia;
    state.counters["frente_referencia"] = tasa.mediana / (referencia * 1e6);
}

void BM_TamanosTriples(benchmark::State& state) {
    if (!Disponible(state)) return;
    const Tasas tasa = Medir(state, 2);
    state.counters["triples_s"] = tasa.mediana;
    state.counters["triples_s_mejor"] = tasa.mejor;
    const auto it = TasasPares().find({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    if (it != TasasPares().end()) state.counters["triples_por_pares"] = tasa.mediana / it->second;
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

BENCHMARK(BM_Tamanos)->Apply([](benchmark::internal::Benchmark* b) { ArgumentosTamanos(b, false); });
BENCHMARK(BM_TamanosTriples)->Apply([](benchmark::internal::Benchmark* b) { ArgumentosTamanos(b, true); });

}  // namespace
