// The whole hard pair scan at genome scale through the built trvx: 100,000
// variables, 2 studies of 1,250 cases and 1,250 controls (5,000 individuals
// in all), shaped like real genotypes (allele frequencies 0.05..0.5 in
// Hardy-Weinberg proportions, 1% missing), Z2 >= 10.83, correction 0.5.
//
// BM_Genoma/variables:N/casos:T/uno:M: what every core keeps of one core's
// rate when all of them scan a table that streams from memory:
// - the pair scan of all N variables with one worker per core (P workers,
//   `todos_s`, and `pico_MiB`, the peak resident memory of the largest
//   process of the run: the tables are shared by the workers);
// - the pair scan of the first M variables of the same individuals with one
//   worker (`uno_s`), whose tables the caches hold far better;
// - the single-variable scan of each set, one worker: reading the files and
//   building the tables, with next to no scan (`carga_todos_s`,
//   `carga_uno_s`), taken off the scans' times.
// With N = M (`variables:20000`) all the workers scan the set of the one
// worker, whose tables the last-level cache holds far better: what the
// cores keep where little streams from memory.
// Three rounds, each one worker then all workers, so that the machine's
// drift from minute to minute weighs on both; `eficiencia` is the median of
// the rounds' (pairs/s of all workers) / (P x pairs/s of one worker), and
// `eficiencia_min`, `eficiencia_max` the others. `pares_s_todos` and
// `pares_s_uno` are the rates of the median round. Compare `eficiencia`
// with the ratio of ceilings/loop.c run by hand between the rounds: a
// register-only loop's per-thread rate with every core busy over its rate
// alone, what the clock of a loaded processor leaves to any program.
// `carga` is the one-minute load average at the end; other work on the
// machine takes cores from the all-core runs, so `eficiencia_cpu` is the
// median of the same ratio in pairs per processor second (the reading's
// processor time taken off): what a busy core keeps of one core's rate
// whatever share of the machine the run got.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

constexpr int kEstudios = 2, kPartes = 16;

std::uint64_t Mezclar(std::uint64_t& estado) {
    std::uint64_t z = (estado += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

struct Cerrar {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// F1, C1, F2, C2 written variable by variable (the set is larger than is
// worth holding): false when a file cannot be written.
bool EscribirGenoma(const std::string& dir, int n, int individuos) {
    std::vector<std::unique_ptr<std::FILE, Cerrar>> ficheros;
    for (int s = 1; s <= kEstudios; ++s)
        for (const char* g : {"F", "C"}) {
            ficheros.emplace_back(std::fopen((dir + "/" + g + std::to_string(s) + ".txt").c_str(), "w"));
            if (!ficheros.back()) return false;
        }
    std::uint64_t estado = 2026;
    std::string linea(static_cast<std::size_t>(individuos) + 1, '\n');
    constexpr double kEscala = 1.0 / (1u << 21);
    for (int v = 0; v < n; ++v) {
        const double p = 0.05 + 0.45 * static_cast<double>(Mezclar(estado) >> 11) / static_cast<double>(1ull << 53);
        const auto umbral = static_cast<std::uint64_t>(p / kEscala), faltan = static_cast<std::uint64_t>(0.01 / kEscala);
        for (auto& f : ficheros) {
            for (int j = 0; j < individuos; ++j) {
                const std::uint64_t r = Mezclar(estado), m = (1u << 21) - 1;
                const int copias = ((r & m) < umbral) + (((r >> 21) & m) < umbral);
                linea[static_cast<std::size_t>(j)] = ((r >> 42) & m) < faltan ? '0' : static_cast<char>('1' + copias);
            }
            if (std::fwrite(linea.data(), 1, linea.size(), f.get()) != linea.size()) return false;
        }
    }
    for (auto& f : ficheros)
        if (std::fclose(f.release()) != 0) return false;
    return true;
}

// Processor seconds (user and system) of the waited descendants so far.
double SegundosHijos() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

class Genoma {
public:
    Genoma(int n, int casos) : n_(n), casos_(casos) {
        std::filesystem::create_directories(dir_ / "entrada");
        CrearSubdirectoriosSalida(dir_ / "salida");
        escrito_ = EscribirGenoma(dir_ / "entrada", n, casos);
    }
    bool Escrito() const { return escrito_; }
    // Seconds of a run of `orden` with `trabajadores` workers, the command
    // line `antes` trvx `despues`, and the processor seconds it took; -1
    // when it failed. Its standard output goes to `salida`.
    struct Tiempos {
        double real = -1, cpu = -1;
    };
    Tiempos Ejecutar(int orden, int trabajadores, const std::string& antes, const std::string& despues,
                     std::string* salida = nullptr) const {
        Parametros p;
        p.numVariables = n_;
        p.orden = orden;
        p.numEstudios = kEstudios;
        p.nF = p.nC = p.nCF = casos_;
        p.correccion = "0.5";
        p.umbralZ2 = "10.83";
        p.numProcesos = trabajadores;
        p.rutaEntrada = dir_ / "entrada";
        p.rutaSalida = dir_ / "salida";
        EscribirFichero(dir_ / "DatosEntrada.txt", TextoDatosEntrada(p));
        const double cpu0 = SegundosHijos();
        const auto t0 = std::chrono::steady_clock::now();
        const Ejecucion e = EjecutarEn(dir_.Ruta(), antes + "'" + std::string(TRVX_BINARIO) + "' " + despues);
        const double s = Segundos(t0);
        if (salida) *salida = e.salidaEstandar;
        if (e.estado != 0) return {};
        return {s, SegundosHijos() - cpu0};
    }

private:
    int n_, casos_;
    DirectorioTemporal dir_;
    bool escrito_ = false;
};

void BM_Genoma(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), casos = static_cast<int>(state.range(1));
    const int m = static_cast<int>(state.range(2));
    const int nucleos = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    struct Ronda {
        double todos = 0, uno = 0, eficiencia = 0, eficienciaCpu = 0;
    };
    std::vector<Ronda> rondas;
    Genoma::Tiempos cargaTodos, cargaUno;
    long pico = -1;
    bool fallo = false;
    const double pares = 0.5 * n * (n - 1.0), paresUno = 0.5 * m * (m - 1.0);
    for (auto _ : state) {
        // The first m variables of the set are those of a set of m: the
        // values are drawn variable by variable.
        const Genoma g(n, casos), primeras(m, casos);
        if (!g.Escrito() || !primeras.Escrito()) {
            fallo = true;
            break;
        }
        cargaTodos = g.Ejecutar(0, 1, "", "");
        cargaUno = primeras.Ejecutar(0, 1, "", "");
        for (int r = 0; r < 3; ++r) {
            const Genoma::Tiempos uno = primeras.Ejecutar(1, 1, "", "");
            std::string salida;
            const Genoma::Tiempos todos = g.Ejecutar(1, nucleos, "'" + std::string(TRVX_PICO_MEMORIA) + "' ", "", &salida);
            const std::size_t fin = salida.find_last_not_of('\n');
            const std::size_t ini = salida.find_last_of('\n', fin);
            if (fin != std::string::npos)
                pico = std::max(pico, std::atol(salida.c_str() + (ini == std::string::npos ? 0 : ini + 1)));
            if (uno.real <= cargaUno.real || todos.real <= cargaTodos.real || cargaUno.real <= 0 ||
                cargaTodos.real <= 0 || uno.cpu <= cargaUno.cpu || todos.cpu <= cargaTodos.cpu) {
                fallo = true;
                break;
            }
            Ronda x;
            x.todos = pares / (todos.real - cargaTodos.real);
            x.uno = paresUno / (uno.real - cargaUno.real);
            x.eficiencia = x.todos / (nucleos * x.uno);
            x.eficienciaCpu = (pares / (todos.cpu - cargaTodos.cpu)) / (paresUno / (uno.cpu - cargaUno.cpu));
            rondas.push_back(x);
        }
    }
    if (fallo || rondas.size() != 3) {
        state.SkipWithError("trvx failed, or the set could not be written");
        return;
    }
    std::sort(rondas.begin(), rondas.end(), [](const Ronda& a, const Ronda& b) { return a.eficiencia < b.eficiencia; });
    const Ronda& mediana = rondas[1];
    state.SetLabel(std::to_string(nucleos) + " workers");
    state.counters["carga_todos_s"] = cargaTodos.real;
    state.counters["carga_uno_s"] = cargaUno.real;
    state.counters["todos_s"] = pares / mediana.todos + cargaTodos.real;
    state.counters["uno_s"] = paresUno / mediana.uno + cargaUno.real;
    state.counters["pares_s_todos"] = mediana.todos;
    state.counters["pares_s_uno"] = mediana.uno;
    state.counters["eficiencia"] = mediana.eficiencia;
    state.counters["eficiencia_min"] = rondas[0].eficiencia;
    state.counters["eficiencia_max"] = rondas[2].eficiencia;
    std::vector<double> cpu;
    for (const Ronda& x : rondas) cpu.push_back(x.eficienciaCpu);
    std::sort(cpu.begin(), cpu.end());
    state.counters["eficiencia_cpu"] = cpu[1];
    state.counters["pico_MiB"] = static_cast<double>(pico) / 1024.0;
    state.counters["carga"] = CargaMedia();
}
BENCHMARK(BM_Genoma)
    ->ArgNames({"variables", "casos", "uno"})
    ->Args({100000, 1250, 20000})
    ->Args({20000, 1250, 20000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
