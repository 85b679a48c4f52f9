// The block kernels' screen alone (CribaDe): lanes per second of every
// version this processor runs, on the cells of real-shaped tables (allele
// frequencies 0.05..0.5 in Hardy-Weinberg proportions, 1% missing),
// Z2 >= 10.83, correction 0.5. range(0): kernel (TipoNucleo); range(1):
// cases (controls a few fewer): 233 gives exact float cross products, 3000
// bounded ones; range(2): prefix variables, 1 (9 cells a call, as in a
// pair scan) or 2 (27, triples); range(3): 1 with the single-precision
// pre-screen, 0 with the double screen only (the same verdicts).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

constexpr int kVariables = 160;  // 10 blocks
// 20 calls: their cells stay in the first-level cache (as in the sweep)
// with one prefix variable, in the second-level one with two.
constexpr int kPrefijos = 2;

// The cells and missing counts of every (prefix, block) call.
struct CeldasCriba {
    int casos = 0, controles = 0;
    std::vector<std::int32_t> A, C, nulF, nulC;  // per call: 3R x 16 cells, 16 lanes
    int celdas = 0, llamadas = 0;
};

TablaGenotipos TablaCriba(const Matriz& m, int individuos) {
    TablaGenotipos t(static_cast<std::int32_t>(m.size()), individuos);
    for (std::size_t v = 0; v < m.size(); ++v) t.RellenarVariable(static_cast<std::int32_t>(v + 1), m[v]);
    return t;
}

CeldasCriba Generar(int casos, int prefijo) {
    std::mt19937_64 azar(static_cast<unsigned>(casos));
    const std::vector<double> frecuencias = FrecuenciasAleatorias(azar, kVariables, 0.05, 0.5);
    CeldasCriba r;
    r.casos = casos;
    r.controles = casos - 6;
    const TablaEntrelazada tf(TablaCriba(MatrizFrecuencias(azar, frecuencias, r.casos, 0.01), r.casos));
    const TablaEntrelazada tc(TablaCriba(MatrizFrecuencias(azar, frecuencias, r.controles, 0.01), r.controles));
    const ParametrosCriba sin;  // counts only
    for (int v = 1; v <= kPrefijos; ++v) {
        PrefijoBloque p;
        p.f.Iniciar(tf, v);
        p.c.Iniciar(tc, v);
        if (prefijo == 2) {
            PrefijoBloque q;
            q.f.Extender(p.f, tf, v + kPrefijos);
            q.c.Extender(p.c, tc, v + kPrefijos);
            p = q;
        }
        const int R = p.f.Filas();
        r.celdas = 3 * R;
        for (std::int32_t b = 0; b < tf.NumBloques(); ++b) {
            std::vector<std::int32_t> A(static_cast<std::size_t>(3 * R * 16)), C(A.size());
            std::vector<std::uint16_t> cand(static_cast<std::size_t>(3 * R));
            SalidaBloque s;
            s.A = A.data();
            s.C = C.data();
            s.candidatos = cand.data();
            ContarBloqueEscalar(p.f.Lado(tf, b), p.c.Lado(tc, b), R, sin, s);
            r.A.insert(r.A.end(), A.begin(), A.end());
            r.C.insert(r.C.end(), C.begin(), C.end());
            r.nulF.insert(r.nulF.end(), s.nulF, s.nulF + 16);
            r.nulC.insert(r.nulC.end(), s.nulC, s.nulC + 16);
            ++r.llamadas;
        }
    }
    return r;
}

void BM_CribaBloque(benchmark::State& state) {
    const auto tipo = static_cast<TipoNucleo>(state.range(0));
    if (!NucleoDisponible(tipo)) {
        state.SkipWithError((std::string("this processor does not run ") + NombreNucleo(tipo)).c_str());
        for (auto _ : state) {
        }
        return;
    }
    const CeldasCriba x = Generar(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    ParametrosCriba p = CriterioZ(x.casos, x.controles, 0.5, 10.83).Criba();
    if (state.range(3) == 0) p.simple = CribaSimple::Ninguna;
    const std::size_t n = static_cast<std::size_t>(x.celdas);
    const CribaBloque criba = CribaDe(tipo);
    std::vector<std::int32_t> A = x.A, C = x.C;
    std::vector<std::uint16_t> cand(n * static_cast<std::size_t>(x.llamadas));
    std::vector<SalidaBloque> s(static_cast<std::size_t>(x.llamadas));
    for (int i = 0; i < x.llamadas; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        s[u].A = A.data() + u * n * 16;
        s[u].C = C.data() + u * n * 16;
        s[u].candidatos = cand.data() + u * n;
        for (int l = 0; l < 16; ++l) {
            s[u].nulF[l] = x.nulF[u * 16 + static_cast<std::size_t>(l)];
            s[u].nulC[l] = x.nulC[u * 16 + static_cast<std::size_t>(l)];
        }
    }
    std::uint64_t candidatos = 0;
    for (auto _ : state) {
        for (SalidaBloque& si : s) criba(p, x.celdas, si);
        benchmark::DoNotOptimize(cand.data());
        benchmark::ClobberMemory();
    }
    for (const std::uint16_t m : cand) candidatos += static_cast<std::uint64_t>(__builtin_popcount(m));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * x.llamadas * x.celdas * 16);
    state.SetLabel(std::string(NombreNucleo(tipo)) + (state.range(3) ? " float pre-screen" : " double"));
    state.counters["candidatas"] = static_cast<double>(candidatos) / static_cast<double>(cand.size() * 16);
}

void ArgumentosCriba(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nucleo", "casos", "prefijo", "simple"});
    for (TipoNucleo t : {TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt})
        for (int casos : {233, 3000})
            for (int prefijo : {1, 2})
                for (int simple : {0, 1}) b->Args({static_cast<int>(t), casos, prefijo, simple});
}
BENCHMARK(BM_CribaBloque)->Apply(ArgumentosCriba);

}  // namespace
