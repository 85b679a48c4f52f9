// Speed of the scan's first study and of whole scans on a synthetic set
// shaped like real genotypes: 233 cases and 227 controls in each of 2
// studies, allele frequencies 0.05..0.5 in Hardy-Weinberg proportions, 1%
// missing, Z2 >= 10.83, correction 0.5.
//
// - BM_PrimerEstudio: pairs per second of one worker's study-1 sweep
//   (counts, screen, exact test of what the screen leaves) for every kernel
//   this processor runs, blocked and not, at 5,000 and 28,501 variables
//   (the first variables of the sweep only, against all second variables).
// - BM_Escalado, BM_FuzzyFrenteDuro: whole scans through the built trvx:
//   the 28,501-variable pair scan and the 2,000-variable triple scan with
//   one worker and with one worker per core, and the fuzzy pair scan
//   against the hard one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

constexpr int kCasos = 233, kControles = 227, kEstudios = 2;
constexpr int kVariablesReal = 28501;
constexpr double kUmbral = 10.83, kCorreccion = 0.5;

struct ConjuntoReal {
    std::vector<Matriz> F, C;  // per study
};

ConjuntoReal Generar(int n, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    const std::vector<double> frecuencias = FrecuenciasAleatorias(azar, n, 0.05, 0.5);
    ConjuntoReal r;
    for (int s = 0; s < kEstudios; ++s) {
        r.F.push_back(MatrizFrecuencias(azar, frecuencias, kCasos, 0.01));
        r.C.push_back(MatrizFrecuencias(azar, frecuencias, kControles, 0.01));
    }
    return r;
}

const ConjuntoReal& Real() {
    static const ConjuntoReal r = Generar(kVariablesReal, 2026);
    return r;
}

TablaGenotipos Tabla(const Matriz& m, int n, int individuos) {
    TablaGenotipos t(n, individuos);
    for (int v = 0; v < n; ++v) t.RellenarVariable(v + 1, m[static_cast<std::size_t>(v)]);
    return t;
}

// Study 1 of the first `primeras` first variables against every later
// variable, by the per-combination count (as the scan without block
// kernels): returns the pairs, adds the study-1 passes.
std::uint64_t BarrerPlanos(const std::vector<TablaGenotipos>& f, const std::vector<TablaGenotipos>& c, int n,
                           int primeras, std::uint64_t& pasan) {
    ContadorPrefijo<2> cont(f, c, 1);
    const CriterioZ criterio(kCasos, kControles, kCorreccion, kUmbral);
    std::uint64_t pares = 0;
    std::int32_t A[9], C[9];
    std::int64_t quizas[9];
    for (int v = 1; v <= primeras; ++v) {
        cont.FijarVariable(0, v);
        for (int w = v + 1; w <= n; ++w) {
            cont.FijarVariable(1, w);
            cont.PortadoresNueve(1, 0, A, C);
            std::int32_t nulF, nulC;
            cont.Faltantes(1, nulF, nulC);
            criterio.CribarLote(A, C, 9, nulF, nulC, quizas);
            for (int i = 0; i < 9; ++i)
                pasan += quizas[i] && criterio.Calcular(A[i], nulF, C[i], nulC) == Veredicto::Pasa;
            ++pares;
        }
    }
    return pares;
}

std::uint64_t BarrerBloques(const TablaGenotipos& f, const TablaGenotipos& c, int n, int primeras, TipoNucleo t,
                            int bloque, std::uint64_t& pasan) {
    const CriterioZ criterio(kCasos, kControles, kCorreccion, kUmbral);
    BarridoBloques barrido(f, c, NucleoDe(t), criterio);
    std::vector<PrefijoBloque> prefijos(static_cast<std::size_t>(bloque));
    std::uint64_t pares = 0;
    for (int v0 = 1; v0 <= primeras; v0 += bloque) {
        const int v1 = std::min(primeras, v0 + bloque - 1);
        for (int v = v0; v <= v1; ++v) {
            prefijos[static_cast<std::size_t>(v - v0)].f.Iniciar(barrido.Casos(), v);
            prefijos[static_cast<std::size_t>(v - v0)].c.Iniciar(barrido.Controles(), v);
            pares += static_cast<std::uint64_t>(n - v);
        }
        if (bloque == 1)
            barrido.Recorrer(prefijos[0], v0, [&](std::int32_t, int) { ++pasan; });
        else
            barrido.RecorrerPares(prefijos, v0, v1, [&](std::int32_t, std::int32_t, int) { ++pasan; });
    }
    return pares;
}

// pairs per second of one worker's study 1; range(0): variables,
// range(1): kernel (TipoNucleo), range(2): first variables per block.
void BM_PrimerEstudio(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto tipo = static_cast<TipoNucleo>(state.range(1));
    const int bloque = static_cast<int>(state.range(2));
    if (!NucleoDisponible(tipo)) {
        state.SkipWithError((std::string("this processor does not run ") + NombreNucleo(tipo)).c_str());
        for (auto _ : state) {
        }
        return;
    }
    const ConjuntoReal& r = Real();
    std::vector<TablaGenotipos> f, c;
    f.push_back(Tabla(r.F[0], n, kCasos));
    c.push_back(Tabla(r.C[0], n, kControles));
    // About 1e7 pairs at 28,501 variables, 5e6 at 5,000; a quarter with the
    // slow versions.
    int primeras = n > 10000 ? 360 : 1100;
    if (tipo == TipoNucleo::Planos || tipo == TipoNucleo::Escalar) primeras /= 4;
    std::uint64_t pares = 0, pasan = 0;
    double t = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pares += tipo == TipoNucleo::Planos ? BarrerPlanos(f, c, n, primeras, pasan)
                                            : BarrerBloques(f[0], c[0], n, primeras, tipo, bloque, pasan);
        t += Segundos(t0);
    }
    benchmark::DoNotOptimize(pasan);
    state.SetLabel(std::string(NombreNucleo(tipo)) + (tipo == TipoNucleo::Planos ? "" : bloque > 1 ? " blocked" : " unblocked"));
    state.counters["pares_s"] = static_cast<double>(pares) / t;
    state.counters["aprobadas"] = static_cast<double>(pasan);
}

void ArgumentosPrimerEstudio(benchmark::internal::Benchmark* b) {
    b->ArgNames({"variables", "nucleo", "bloque"});
    for (int n : {5000, kVariablesReal}) {
        b->Args({n, static_cast<int>(TipoNucleo::Planos), 1});
        for (TipoNucleo t : {TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt})
            for (int bloque : {1, 16}) b->Args({n, static_cast<int>(t), bloque});
    }
}
BENCHMARK(BM_PrimerEstudio)->Apply(ArgumentosPrimerEstudio)->Unit(benchmark::kMillisecond)->Iterations(1);

// The real-shaped set written once as study files, for the whole scans.
class Escritos {
public:
    Escritos(int n, unsigned semilla) : n_(n) {
        const ConjuntoReal r = n == kVariablesReal ? Real() : Generar(n, semilla);
        EscribirEstudios(dir_ / "entrada", r.F, r.C);
        CrearSubdirectoriosSalida(dir_ / "salida");
    }
    // Runs a scan of order `orden` (1 pairs, 2 triples) and kind `tipo`;
    // returns the seconds it took.
    double Ejecutar(int orden, int tipo, int trabajadores) const {
        Parametros p;
        p.numVariables = n_;
        p.orden = orden;
        p.tipoProceso = tipo;
        p.numEstudios = kEstudios;
        p.nF = kCasos;
        p.nC = kControles;
        p.nCF = kControles;
        p.correccion = "0.5";
        p.umbralZ2 = "10.83";
        p.numProcesos = trabajadores;
        p.rutaEntrada = dir_ / "entrada";
        p.rutaSalida = dir_ / "salida";
        EscribirFichero(dir_ / "DatosEntrada.txt", TextoDatosEntrada(p));
        const auto t0 = std::chrono::steady_clock::now();
        const Ejecucion e = EjecutarTrvx(dir_.Ruta(), TRVX_BINARIO);
        return e.estado == 0 ? Segundos(t0) : -1;
    }

private:
    int n_;
    DirectorioTemporal dir_;
};

int Nucleos() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

double Combinaciones(int orden, int n) {
    const double m = n;
    return orden == 1 ? m * (m - 1) / 2 : m * (m - 1) * (m - 2) / 6;
}

// One worker against one worker per core; range(0): order, range(1):
// variables of the one-worker run, range(2): variables of the all-core run.
void BM_Escalado(benchmark::State& state) {
    const int orden = static_cast<int>(state.range(0));
    const int nUno = static_cast<int>(state.range(1)), nTodos = static_cast<int>(state.range(2));
    const int nucleos = Nucleos();
    double tUno = 0, tTodos = 0;
    for (auto _ : state) {
        const Escritos uno(nUno, 11);
        tUno = uno.Ejecutar(orden, 0, 1);
        tTodos = nTodos == nUno ? uno.Ejecutar(orden, 0, nucleos) : Escritos(nTodos, 11).Ejecutar(orden, 0, nucleos);
    }
    if (tUno <= 0 || tTodos <= 0) {
        state.SkipWithError("trvx failed");
        return;
    }
    const double uno = Combinaciones(orden, nUno) / tUno, todos = Combinaciones(orden, nTodos) / tTodos;
    state.SetLabel(std::to_string(nucleos) + " workers");
    state.counters["un_trabajador_s"] = tUno;
    state.counters["todos_s"] = tTodos;
    state.counters["comb_s_uno"] = uno;
    state.counters["comb_s_todos"] = todos;
    state.counters["escalado"] = todos / uno;
    state.counters["escalado_por_nucleo"] = todos / uno / nucleos;
}
BENCHMARK(BM_Escalado)
    ->ArgNames({"orden", "variables_uno", "variables_todos"})
    ->Args({1, kVariablesReal, kVariablesReal})
    ->Args({2, 2000, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Fuzzy against hard, one worker, pairs of 5,000 variables: the best of
// three runs of each, taken in turn (a run is under a second, and single
// runs on a shared machine vary by a third).
void BM_FuzzyFrenteDuro(benchmark::State& state) {
    const Escritos escritos(5000, 13);
    double duro = 0, fuzzy = 0;
    for (auto _ : state) {
        for (int vez = 0; vez < 3; ++vez) {
            const double d = escritos.Ejecutar(1, 0, 1), f = escritos.Ejecutar(1, 1, 1);
            if (d <= 0 || f <= 0) {
                duro = fuzzy = -1;
                break;
            }
            duro = vez == 0 ? d : std::min(duro, d);
            fuzzy = vez == 0 ? f : std::min(fuzzy, f);
        }
    }
    if (duro <= 0 || fuzzy <= 0) {
        state.SkipWithError("trvx failed");
        return;
    }
    state.counters["duro_s"] = duro;
    state.counters["fuzzy_s"] = fuzzy;
    state.counters["fuzzy_por_duro"] = fuzzy / duro;
}
BENCHMARK(BM_FuzzyFrenteDuro)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
