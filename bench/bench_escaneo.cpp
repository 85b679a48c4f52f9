// Throughput of the combination scan: the bit-plane kernels of the scan next
// to a plain per-individual count on the same tables, and whole pair scans
// run through the built trvx binary with one and several workers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "Apoyo.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/Evaluador.h"
#include "estadistica/TestZ.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

// kVariables has to be at least the largest n swept below (600 for pairs), because the tables hold
// no variable beyond it.
constexpr int kIndividuos = 300, kEstudios = 2, kVariables = 600;

// The outer vectors are indexed by study from 0, and the three forms of a study hold the same
// genotypes, so both counting paths see equal data.
struct Datos {
    std::vector<Matriz> F, C;
    std::vector<TablaGenotipos> tf, tc;
    // Codes as one 32-bit integer per individual and variable, the way a
    // plain program keeps them.
    std::vector<std::vector<std::int32_t>> codF, codC;
};

// Flattens the matrix row by row, so the code of variable v (from 1) and individual j (from 0)
// lands at (v - 1) * kIndividuos + j: variable 2, individual 5 is element 305. PruebaIngenua reads
// with that formula, which needs rows of exactly kIndividuos characters.
std::vector<std::int32_t> Codigos(const Matriz& m) {
    std::vector<std::int32_t> c;
    for (const auto& fila : m)
        for (char ch : fila) c.push_back(ch - '0');
    return c;
}

TablaGenotipos Tabla(const Matriz& m) {
    TablaGenotipos t(static_cast<std::int32_t>(m.size()), kIndividuos);
    // Matrix rows count from 0 and table variables from 1, hence the v + 1.
    for (std::size_t v = 0; v < m.size(); ++v) t.RellenarVariable(static_cast<std::int32_t>(v + 1), m[v]);
    return t;
}

const Datos& LosDatos() {
    // Built once, on the first call, and then shared by the pair and triple benchmarks; the fixed
    // seed makes the data repeat from run to run.
    static const Datos d = [] {
        Datos r;
        std::mt19937_64 azar(2024);
        for (int s = 0; s < kEstudios; ++s) {
            r.F.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.05, 0.01));
            r.C.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.05, 0.01));
            r.tf.push_back(Tabla(r.F.back()));
            r.tc.push_back(Tabla(r.C.back()));
            r.codF.push_back(Codigos(r.F.back()));
            r.codC.push_back(Codigos(r.C.back()));
        }
        return r;
    }();
    return d;
}

// Plain count of one group of one study, individual by individual, then the
// test: what the scan would cost without bit planes.
template <int K>
bool PruebaIngenua(const Datos& d, const int* X, const int* G) {
    // A counts the individuals whose K codes all equal G, N those with some code 0. The two cannot
    // overlap, since G holds only 1 to 3 and a full match therefore contains no 0.
    auto lado = [&](const std::vector<std::int32_t>& cod, double& A, double& N) {
        A = 0;
        N = 0;
        for (int j = 0; j < kIndividuos; ++j) {
            bool todos = true, cero = false;
            for (int i = 0; i < K; ++i) {
                const int c = cod[static_cast<std::size_t>((X[i] - 1) * kIndividuos + j)];
                if (c != G[i]) todos = false;
                if (c == 0) cero = true;
            }
            if (todos)
                A += 1;
            else if (cero)
                N += 1;
        }
    };
    double A, NulF, C, NulC;
    // Index 0 is the study that BarridoNucleos asks for as number 1.
    lado(d.codF[0], A, NulF);
    lado(d.codC[0], C, NulC);
    const double Z = AplicarTestZ(kIndividuos, kIndividuos, A, C, 0.5, NulF, NulC);
    // Squaring lets a deviation in either direction pass; 3.84 is also the threshold given to
    // CriterioZ in BM_Nucleos.
    return Z * Z >= 3.84;
}

// The scan's study-1 step: prefix rows, carriers and missing by popcount,
// and the exact decision.
template <int K>
std::uint64_t BarridoNucleos(ContadorPrefijo<K>& cont, CriterioZ& tabla, int n, std::uint64_t& pasan) {
    std::uint64_t pruebas = 0;
    Variables<K> X;
    // The lambda receives itself as self in order to recurse. Starting each level at v + 1 keeps
    // the variables strictly increasing, so every combination comes up once.
    auto ultimo = [&](auto&& self, int j, int desde) -> void {
        for (int v = desde; v <= n; ++v) {
            X[static_cast<std::size_t>(j)] = v;
            // Position j is fixed before going deeper, so one call serves all the combinations
            // that share this prefix.
            cont.FijarVariable(j, v);
            if (j + 1 < K) {
                self(self, j + 1, v + 1);
                continue;
            }
            std::int32_t nulF, nulC;
            // The missing counts depend on the variables and not on the group, so one call per
            // combination is enough.
            cont.Faltantes(1, nulF, nulC);
            for (int p = 0; p < NumGrupos<K>() / 3; ++p)
                for (int g = 1; g <= 3; ++g) {
                    std::int32_t A, C;
                    cont.Portadores(1, p, g, A, C);
                    pasan += tabla.Decidir(A, nulF, C, nulC) == Veredicto::Pasa;
                    ++pruebas;
                }
        }
    };
    ultimo(ultimo, 0, 1);
    return pruebas;
}

// Visits combinations in the same order as BarridoNucleos and also makes NumGrupos<K>() tests on
// each, so the two rates count the same unit of work.
template <int K>
std::uint64_t BarridoIngenuo(const Datos& d, int n, std::uint64_t& pasan) {
    std::uint64_t pruebas = 0;
    int X[K], G[K];
    auto rec = [&](auto&& self, int j, int desde) -> void {
        for (int v = desde; v <= n; ++v) {
            X[j] = v;
            if (j + 1 < K) {
                self(self, j + 1, v + 1);
                continue;
            }
            for (int idx = 0; idx < NumGrupos<K>(); ++idx) {
                // Reads idx as base-3 digits, the last variable taking the lowest, and shifts them
                // to codes 1 to 3. With K = 2, idx = 5 gives G[1] = 5 % 3 + 1 = 3, then r = 1
                // gives G[0] = 2.
                for (int i = K - 1, r = idx; i >= 0; --i, r /= 3) G[i] = r % 3 + 1;
                pasan += PruebaIngenua<K>(d, X, G);
                ++pruebas;
            }
        }
    };
    rec(rec, 0, 1);
    return pruebas;
}

// Both paths on the same tables; counters in tests per second and their ratio.
template <int K>
void BM_Nucleos(benchmark::State& state) {
    const Datos& d = LosDatos();
    // The plain scan gets far fewer variables to keep its run short: 435 pairs against 179,700, or
    // 220 triples against 161,700. The results are compared as rates, so the sizes may differ.
    const int nRapido = K == 2 ? 600 : 100, nIngenuo = K == 2 ? 30 : 12;
    ContadorPrefijo<K> cont(d.tf, d.tc, kEstudios);
    CriterioZ tabla(kIndividuos, kIndividuos, 0.5, 3.84);
    double tRapido = 0, tIngenuo = 0;
    std::uint64_t pRapido = 0, pIngenuo = 0, pasan = 0, pasanIngenuo = 0;
    for (auto _ : state) {
        // Each path is timed with its own clock, because the time the library reports for an
        // iteration covers both scans together.
        auto t0 = std::chrono::steady_clock::now();
        pRapido += BarridoNucleos<K>(cont, tabla, nRapido, pasan);
        tRapido += Segundos(t0);
        t0 = std::chrono::steady_clock::now();
        pIngenuo += BarridoIngenuo<K>(d, nIngenuo, pasanIngenuo);
        tIngenuo += Segundos(t0);
    }
    // Using the pass counts keeps the compiler from discarding the scans that produce them.
    benchmark::DoNotOptimize(pasan + pasanIngenuo);
    const double rapido = static_cast<double>(pRapido) / tRapido, ingenuo = static_cast<double>(pIngenuo) / tIngenuo;
    state.counters["planos_pruebas_s"] = rapido;
    state.counters["ingenuo_pruebas_s"] = ingenuo;
    state.counters["proporcion"] = rapido / ingenuo;
}
BENCHMARK(BM_Nucleos<2>)->Name("Nucleos/pares_300x300_2estudios")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Nucleos<3>)->Name("Nucleos/triples_300x300_2estudios")->Unit(benchmark::kMillisecond)->Iterations(2);

// A whole hard pair scan through the binary (tables loaded from files).
void BM_EscaneoPares(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int procesos = static_cast<int>(state.range(1));
    DirectorioTemporal dir;
    std::mt19937_64 azar(7);
    std::vector<Matriz> F, C;
    for (int s = 0; s < kEstudios; ++s) {
        F.push_back(MatrizAleatoria(azar, n, kIndividuos, 0.05, 0.01));
        C.push_back(MatrizAleatoria(azar, n, kIndividuos, 0.05, 0.01));
    }
    EscribirEstudios(dir / "entrada", F, C);
    CrearSubdirectoriosSalida(dir / "salida");
    Parametros p;
    p.numVariables = n;
    // The order is one less than the number of variables in a combination, so 1 asks for pairs.
    p.orden = 1;
    p.numEstudios = kEstudios;
    p.nF = p.nC = p.nCF = kIndividuos;
    p.numProcesos = procesos;
    p.rutaEntrada = dir / "entrada";
    p.rutaSalida = dir / "salida";
    EscribirFichero(dir / "DatosEntrada.txt", TextoDatosEntrada(p));
    // Only the run of the binary is timed; the files and directories it needs are prepared above.
    for (auto _ : state) {
        const Ejecucion e = EjecutarTrvx(dir.Ruta(), TRVX_BINARIO);
        if (e.estado != 0) state.SkipWithError("trvx failed");
    }
    const double pares = static_cast<double>(n) * (n - 1) / 2;
    // kIsRate divides the total by the elapsed time. With n = 2000 one iteration adds 1,999,000
    // pairs.
    state.counters["pares_s"] = benchmark::Counter(pares * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
// The scan runs in another process, so wall time is used: this process's own processor time would
// miss the work.
BENCHMARK(BM_EscaneoPares)
    ->ArgNames({"variables", "trabajadores"})
    ->Args({2000, 1})
    ->Args({2000, 8})
    ->Args({5000, 1})
    ->Args({5000, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
