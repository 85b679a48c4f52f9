// The partner test's sweeps (permutaciones/Companeros.h), in this process:
// - BM_Companeros/casos:T: a real-shaped set (allele frequencies 0.05..0.5
//   in Hardy-Weinberg proportions, 1% missing) of 2 studies of T cases and
//   T - 6 controls, with one variable of its own effect planted (its allele
//   more frequent in the cases); the 1,000 strongest pair rows of that
//   variable as the report ranks them (min_Z2), their distinct variables the
//   members; CalcularMaximosCompaneros with N = 200 on every core. Counters:
//   the seconds, the sweeps (member x permutation) per second, pairs per
//   second per thread, the peak resident memory while it runs (pico_MiB)
//   beside that of the tables alone (tablas_MiB), and how many of the 1,000
//   rows reach p_bonferroni <= 0.05 (significativas).
// - BM_BarridoCompanero/casos:T: one thread, the same set: pairs per second
//   of the partner sweeps (a sweep is one variable against all the others;
//   study 1 pooled once per run, which is left out)
//   against those of one plain permutation's pair sweep over the first
//   variables, and the seconds that rebuilding study 1's relabelled tables
//   takes (what each sweep would cost on top if it rebuilt the planes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/nucleos/Nucleos.h"
#include "estadistica/TestZ.h"
#include "informe/cifras/Significacion.h"
#include "permutaciones/Barajado.h"
#include "permutaciones/Companeros.h"
#include "permutaciones/MaximoPermutado.h"

namespace {

using namespace trvx;
using apoyo::CargaMedia;
using apoyo::Segundos;

constexpr double kCorreccion = 0.5;

// Resident memory now and at its peak since the last reset, in MiB.
double MemoriaMiB(const char* campo) {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(campo, 0) == 0) return std::stod(l.substr(l.find(':') + 1)) / 1024.0;
    return -1;
}
void ReiniciarPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Conjunto {
    AlmacenGenotipos tablas;
    std::int32_t plantada = 0;

    // Study tables filled a line at a time (no matrix of the whole set is
    // held); the planted variable's allele has frequency fCasos in the cases.
    Conjunto(std::int32_t variables, std::int32_t casos, std::int32_t controles, double fCasos, unsigned semilla)
        : plantada(variables / 2) {
        std::mt19937_64 azar(semilla);
        auto f = apoyo::FrecuenciasAleatorias(azar, variables, 0.05, 0.5);
        f[static_cast<std::size_t>(plantada - 1)] = 0.3;
        std::uniform_real_distribution<double> u(0, 1);
        std::string linea;
        for (int s = 0; s < 2; ++s)
            for (const bool caso : {true, false}) {
                const std::int32_t n = caso ? casos : controles;
                TablaGenotipos t(variables, n);
                linea.resize(static_cast<std::size_t>(n));
                for (std::int32_t v = 1; v <= variables; ++v) {
                    const double q = caso && v == plantada ? fCasos : f[static_cast<std::size_t>(v - 1)];
                    for (char& c : linea) {
                        const int copias = (u(azar) < q) + (u(azar) < q);
                        c = u(azar) < 0.01 ? '0' : static_cast<char>('1' + copias);
                    }
                    t.RellenarVariable(v, linea);
                }
                (caso ? tablas.pF : tablas.pC).push_back(std::move(t));
            }
    }

    TablasCompaneros Tablas() const {
        TablasCompaneros t;
        t.tablas = &tablas;
        t.T1 = static_cast<double>(tablas.pF[0].NumIndividuos());
        t.T2 = static_cast<double>(tablas.pC[0].NumIndividuos());
        t.correccion = kCorreccion;
        return t;
    }

    double MinimoZ2(std::int32_t u, int g, int h) const {
        double m = INFINITY;
        const Variables<2> X{plantada, u};
        const Grupos<2> G{g, h};
        for (std::size_t s = 0; s < tablas.pF.size(); ++s) {
            const CuentaLado a = ContarCombinacion<2>(tablas.pF[s], X, G), c = ContarCombinacion<2>(tablas.pC[s], X, G);
            const double z = AplicarTestZ(static_cast<double>(tablas.pF[s].NumIndividuos()),
                                          static_cast<double>(tablas.pC[s].NumIndividuos()), a.portadores,
                                          c.portadores, kCorreccion, a.faltantes, c.faltantes);
            if (std::isnan(z)) return NAN;
            m = std::min(m, z * z);
        }
        return m;
    }

    // The planted variable's `filas` strongest pair rows: their distinct
    // variables, and how many of the rows are significant family-wise.
    std::vector<std::int32_t> Miembros(std::size_t filas, int& significativas) const {
        struct Fila {
            double minZ2;
            std::int32_t u;
        };
        std::vector<Fila> r;
        const std::int32_t n = tablas.pF[0].NumVariables();
        for (std::int32_t u = 1; u <= n; ++u)
            for (int g = 1; g <= 3 && u != plantada; ++g)
                for (int h = 1; h <= 3; ++h)
                    if (const double m = MinimoZ2(u, g, h); !std::isnan(m)) r.push_back({m, u});
        std::sort(r.begin(), r.end(), [](const Fila& a, const Fila& b) { return a.minZ2 > b.minZ2; });
        r.resize(std::min(filas, r.size()));
        const double pruebas = 9.0 * n * (n - 1.0) / 2.0;
        significativas = 0;
        std::vector<std::int32_t> v = {plantada};
        for (const Fila& f : r) {
            significativas += ValorPBonferroni(ValorPConjunto(f.minZ2, 2), pruebas) <= 0.05;
            v.push_back(f.u);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }
};

int Nucleos() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

constexpr std::int32_t kVariables = 28501;
// The planted allele's frequency in the cases (0.3 in the controls): weaker
// where the studies are larger, so that its strongest rows stay near the
// family-wise level.
double EfectoDe(std::int32_t casos) { return casos < 1000 ? 0.62 : 0.38; }

void BM_Companeros(benchmark::State& state) {
    const auto casos = static_cast<std::int32_t>(state.range(0));
    ReiniciarPico();
    const Conjunto c(kVariables, casos, casos - 6, EfectoDe(casos), 2027);
    int significativas = 0;
    const std::vector<std::int32_t> miembros = c.Miembros(1000, significativas);
    const double tablas = MemoriaMiB("VmHWM:");
    const double carga = CargaMedia();
    const int hilos = Nucleos();
    const std::int32_t N = 200;
    double segundos = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = CalcularMaximosCompaneros(c.Tablas(), miembros, N, 1, hilos);
        segundos = Segundos(t0);
        benchmark::DoNotOptimize(r.data());
    }
    const double barridos = static_cast<double>(miembros.size()) * N;
    state.SetLabel(std::to_string(kVariables) + " variables, " + std::to_string(hilos) + " threads");
    state.counters["miembros"] = static_cast<double>(miembros.size());
    state.counters["significativas"] = significativas;
    state.counters["segundos"] = segundos;
    state.counters["barridos_s"] = barridos / segundos;
    state.counters["pares_s_hilo"] = barridos * (kVariables - 1) / segundos / hilos;
    state.counters["tablas_MiB"] = tablas;
    state.counters["pico_MiB"] = MemoriaMiB("VmHWM:");
    state.counters["carga"] = carga;
}
BENCHMARK(BM_Companeros)->ArgName("casos")->Arg(233)->Arg(2503)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The first `primeras` variables of the set's tables.
AlmacenGenotipos Recorte(const AlmacenGenotipos& a, std::int32_t primeras) {
    AlmacenGenotipos r;
    for (const auto* grupo : {&a.pF, &a.pC})
        for (const TablaGenotipos& t : *grupo) {
            TablaGenotipos x(primeras, t.NumIndividuos());
            std::string linea(static_cast<std::size_t>(t.NumIndividuos()), '0');
            for (std::int32_t v = 1; v <= primeras; ++v) {
                for (std::int64_t j = 1; j <= t.NumIndividuos(); ++j)
                    linea[static_cast<std::size_t>(j - 1)] = static_cast<char>('0' + t.Codigo(v, j));
                x.RellenarVariable(v, linea);
            }
            (grupo == &a.pF ? r.pF : r.pC).push_back(std::move(x));
        }
    return r;
}

// Pairs per second of one plain permutation's sweep, one thread.
double ParesPermutacion(const AlmacenGenotipos& a) {
    std::vector<EstudioPermutado> estudios;
    for (std::size_t s = 0; s < a.pF.size(); ++s)
        estudios.push_back(
            PermutarEstudio(a.pF[s], a.pC[s], ListarEstudio(a.pF[s], a.pC[s]), 1, 1, static_cast<std::int32_t>(s + 1)));
    TablasPermutacion tp;
    tp.casos = &a.pF;
    tp.controles = &a.pC;
    tp.estudios = &estudios;
    tp.T1 = static_cast<double>(a.pF[0].NumIndividuos());
    tp.T2 = static_cast<double>(a.pC[0].NumIndividuos());
    tp.correccion = kCorreccion;
    ContadorProgreso progreso;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(MaximoMinimoZ2(2, tp, progreso));
    const double n = a.pF[0].NumVariables();
    return n * (n - 1) / 2 / Segundos(t0);
}

// Seconds to build study 1's relabelled tables in the kernels' layout, as
// the plain permutations do.
double SegundosReconstruir(const AlmacenGenotipos& a) {
    const EstudioPermutado e = PermutarEstudio(a.pF[0], a.pC[0], ListarEstudio(a.pF[0], a.pC[0]), 1, 1, 1);
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(EntrelazadaPermutada(a.pF[0], a.pC[0], e.columnasF).Bytes());
    benchmark::DoNotOptimize(EntrelazadaPermutada(a.pF[0], a.pC[0], e.columnasC).Bytes());
    return Segundos(t0);
}

void BM_BarridoCompanero(benchmark::State& state) {
    const auto casos = static_cast<std::int32_t>(state.range(0));
    const Conjunto c(kVariables, casos, casos - 6, EfectoDe(casos), 2027);
    const double carga = CargaMedia();
    const std::int32_t n = kVariables;
    // A few members, many relabellings each, less a run of 2 relabellings
    // each (the tables are pooled once per run).
    const std::vector<std::int32_t> miembros = {1, c.plantada, n / 3, n};
    const std::int32_t N = casos < 1000 ? 100 : 40;
    const std::int32_t primeras = casos < 1000 ? 6000 : 2000;
    double companero = 0, permutado = 0, reconstruir = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CalcularMaximosCompaneros(c.Tablas(), miembros, 2, 1, 1).data());
        const double corto = Segundos(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CalcularMaximosCompaneros(c.Tablas(), miembros, N + 2, 1, 1).data());
        companero = static_cast<double>(miembros.size()) * N * (n - 1) / (Segundos(t0) - corto);
        permutado = ParesPermutacion(Recorte(c.tablas, primeras));
        reconstruir = SegundosReconstruir(c.tablas);
    }
    state.counters["companero_pares_s"] = companero;
    state.counters["permutacion_pares_s"] = permutado;
    state.counters["proporcion"] = companero / permutado;
    state.counters["barrido_ms"] = (n - 1) / companero * 1e3;
    state.counters["reconstruir_ms"] = reconstruir * 1e3;
    state.counters["carga"] = carga;
    state.SetLabel("plain permutation over the first " + std::to_string(primeras) + " variables");
}
BENCHMARK(BM_BarridoCompanero)
    ->ArgName("casos")
    ->Arg(233)
    ->Arg(2503)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
