// The whole hard pair scan at genome scale through the built trvx: 100,000
// variables, 2 studies of 1,250 cases and 1,250 controls (5,000 individuals
// in all), shaped like real genotypes (allele frequencies 0.05..0.5 in
// Hardy-Weinberg proportions, 1% missing), Z2 >= 10.83, correction 0.5.
//
// BM_Genoma/variables:N/casos:T: four runs on the same files:
// - the single-variable scan, one worker: reading the files and building the
//   tables, with next to no scan (`carga_s`);
// - the pair scan with one worker per core (`todos_s`, and `pico_MiB`, the
//   peak resident memory of the largest process of the run: the tables are
//   shared by the workers, so this is about what the run holds);
// - the pair scan of one worker on one processor: the run split in 16
//   workers, the first part of 16 only, whose pairs are those of the
//   workers the run deals to that part; run just before and just after the
//   all-core scan (`uno_s_antes`, `uno_s_despues`), `uno_s` their mean, so
//   that a drift of the machine's speed weighs on both sides alike.
// `pares_s_todos` and `pares_s_uno` are pair rates of the scan, the reading
// (`carga_s`) taken off; `escalado` their ratio and `escalado_por_nucleo`
// that ratio per core. `pares_s_todos_con_carga` is the rate of the whole
// all-core run. `carga` is the one-minute load average at the end.
// Other work on the machine takes cores from the all-core run, so the
// processor time is counted too: `pares_cpu_s_todos` and `pares_cpu_s_uno`
// are pairs per processor second of the two scans (the reading's processor
// time taken off), and `rendimiento_cpu` their ratio, what each busy core
// keeps of the one-worker rate whatever the share of the machine it got.
#include <benchmark/benchmark.h>

#include <sched.h>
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
#include "control/LimitesProcesos.h"
#include "reparto/Reparto.h"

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

// The first processor this process may run on.
int PrimerProcesador() {
    cpu_set_t mascara;
    CPU_ZERO(&mascara);
    if (sched_getaffinity(0, sizeof mascara, &mascara) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &mascara)) return c;
    return 0;
}

// Pairs of the workers a run of `trabajadores` workers deals to part 1 of
// `partes`.
double ParesParteUno(int n, int trabajadores, int partes) {
    const auto limites = EstablecerLimitesProcesos(trabajadores, n, 1, 0, 0);
    const std::vector<double> pesos = PesosDeRangos(limites, trabajadores, n, 2);
    const std::vector<std::int32_t> parte = RepartirTrabajadores(pesos, partes);
    double pares = 0;
    for (std::size_t k = 0; k < pesos.size(); ++k)
        if (parte[k] == 1) pares += pesos[k];
    return pares;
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
    const int nucleos = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Genoma::Tiempos carga, todos, uno, antes, despues;
    long pico = -1;
    for (auto _ : state) {
        const Genoma g(n, casos);
        if (!g.Escrito()) break;
        carga = g.Ejecutar(0, 1, "", "");
        const auto unTrabajador = [&] {
            return g.Ejecutar(1, kPartes, "taskset -c " + std::to_string(PrimerProcesador()) + " ",
                              "--part 1/" + std::to_string(kPartes));
        };
        // One worker just before and just after the all-core run, their
        // mean against it: the machine's speed drifts from minute to minute.
        antes = unTrabajador();
        std::string salida;
        todos = g.Ejecutar(1, nucleos, "'" + std::string(TRVX_PICO_MEMORIA) + "' ", "", &salida);
        const std::size_t fin = salida.find_last_not_of('\n');
        const std::size_t ini = salida.find_last_of('\n', fin);
        if (fin != std::string::npos) pico = std::atol(salida.c_str() + (ini == std::string::npos ? 0 : ini + 1));
        despues = unTrabajador();
        if (antes.real > 0 && despues.real > 0)
            uno = {0.5 * (antes.real + despues.real), 0.5 * (antes.cpu + despues.cpu)};
    }
    if (carga.real <= 0 || todos.real <= carga.real || uno.real <= carga.real || todos.cpu <= carga.cpu ||
        uno.cpu <= carga.cpu) {
        state.SkipWithError("trvx failed, or the set could not be written");
        return;
    }
    const double pares = 0.5 * n * (n - 1.0), paresUno = ParesParteUno(n, kPartes, kPartes);
    const double tasaTodos = pares / (todos.real - carga.real), tasaUno = paresUno / (uno.real - carga.real);
    const double cpuTodos = pares / (todos.cpu - carga.cpu), cpuUno = paresUno / (uno.cpu - carga.cpu);
    state.SetLabel(std::to_string(nucleos) + " workers");
    state.counters["carga_s"] = carga.real;
    state.counters["todos_s"] = todos.real;
    state.counters["uno_s"] = uno.real;
    state.counters["uno_s_antes"] = antes.real;
    state.counters["uno_s_despues"] = despues.real;
    state.counters["pares_uno"] = paresUno;
    state.counters["pares_s_todos"] = tasaTodos;
    state.counters["pares_s_todos_con_carga"] = pares / todos.real;
    state.counters["pares_cpu_s_todos"] = cpuTodos;
    state.counters["pares_cpu_s_uno"] = cpuUno;
    state.counters["rendimiento_cpu"] = cpuTodos / cpuUno;
    state.counters["pares_s_uno"] = tasaUno;
    state.counters["escalado"] = tasaTodos / tasaUno;
    state.counters["escalado_por_nucleo"] = tasaTodos / tasaUno / nucleos;
    state.counters["pico_MiB"] = static_cast<double>(pico) / 1024.0;
    state.counters["carga"] = CargaMedia();
}
BENCHMARK(BM_Genoma)
    ->ArgNames({"variables", "casos"})
    ->Args({100000, 1250})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
