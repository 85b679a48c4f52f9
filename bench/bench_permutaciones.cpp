// The permutations of the hard pair scan against the plain scans they
// repeat, through the built trvx:
// - BM_PermutacionesTodosNucleos: the real-shaped 28,501-variable set (2
//   studies of 233 cases and 227 controls), one worker per core: P plain
//   scans one after the other against one run of P permutations, P = cores.
//   `proporcion` is the plain scans' time over the permutations' (1 or more:
//   the permutations take no longer).
// - BM_PermutacionUna: one permutation of 5,000 individuals (2 studies of
//   1,250 cases and 1,250 controls) x 8,000 variables against its plain
//   scan, one worker each, with the peak resident memory of each.
// The machine may be shared: every figure is the minimum and the median of
// a few repetitions, taken in turn, and `carga` is the load average (one
// minute) when the measure began.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"

namespace {

using namespace trvx::apoyo;

int Nucleos() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

struct Medida {
    std::vector<double> veces;
    double Minimo() const { return *std::min_element(veces.begin(), veces.end()); }
    double Mediana() const {
        std::vector<double> v = veces;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

// A real-shaped set (allele frequencies 0.05..0.5 in Hardy-Weinberg
// proportions, 1% missing) written once as a run directory of the hard
// pair scan at Z2 >= 10.83.
class Conjunto {
public:
    Conjunto(int variables, int casos, int controles, unsigned semilla) {
        std::mt19937_64 azar(semilla);
        const auto frecuencias = FrecuenciasAleatorias(azar, variables, 0.05, 0.5);
        std::vector<Matriz> F, C;
        for (int s = 0; s < 2; ++s) {
            F.push_back(MatrizFrecuencias(azar, frecuencias, casos, 0.01));
            C.push_back(MatrizFrecuencias(azar, frecuencias, controles, 0.01));
        }
        EscribirEstudios(dir_ / "entrada", F, C);
        CrearSubdirectoriosSalida(dir_ / "salida");
        p_.numVariables = variables;
        p_.orden = 1;
        p_.numEstudios = 2;
        p_.nF = casos;
        p_.nC = p_.nCF = controles;
        p_.correccion = "0.5";
        p_.umbralZ2 = "10.83";
        p_.rutaEntrada = "entrada";
        p_.rutaSalida = "salida";
    }
    // Seconds of one run with `trabajadores` workers and these arguments;
    // -1 when it failed.
    double Ejecutar(int trabajadores, const std::vector<std::string>& args) {
        p_.numProcesos = trabajadores;
        EscribirFichero(dir_ / "DatosEntrada.txt", TextoDatosEntrada(p_));
        const auto t0 = std::chrono::steady_clock::now();
        const Ejecucion e = EjecutarTrvxCon(dir_.Ruta(), args, TRVX_BINARIO);
        return e.estado == 0 ? Segundos(t0) : -1;
    }
    // Peak resident memory of the largest process of one run, in KiB; -1
    // when it failed.
    long Pico(int trabajadores, const std::vector<std::string>& args) {
        p_.numProcesos = trabajadores;
        EscribirFichero(dir_ / "DatosEntrada.txt", TextoDatosEntrada(p_));
        std::vector<std::string> orden = {TRVX_BINARIO};
        orden.insert(orden.end(), args.begin(), args.end());
        const Ejecucion r = EjecutarTrvxCon(dir_.Ruta(), orden, TRVX_PICO_MEMORIA);
        const std::string& s = r.salidaEstandar;
        if (r.estado != 0 || s.size() < 2 || s.back() != '\n') return -1;
        const std::size_t inicio = s.find_last_of('\n', s.size() - 2);
        return std::stol(s.substr(inicio == std::string::npos ? 0 : inicio + 1));
    }

private:
    DirectorioTemporal dir_;
    Parametros p_;
};

void BM_PermutacionesTodosNucleos(benchmark::State& state) {
    const int P = Nucleos();
    Conjunto c(28501, 233, 227, 2026);
    Medida planos, permutaciones;
    const double carga = CargaMedia();
    for (auto _ : state) {
        for (int vez = 0; vez < 3; ++vez) {
            double t = 0;
            for (int i = 0; i < P && t >= 0; ++i) {
                const double u = c.Ejecutar(P, {});
                t = u < 0 ? -1 : t + u;
            }
            const double q = c.Ejecutar(P, {"--permutations", std::to_string(P)});
            if (t < 0 || q < 0) {
                state.SkipWithError("trvx failed");
                return;
            }
            planos.veces.push_back(t);
            permutaciones.veces.push_back(q);
        }
    }
    state.SetLabel(std::to_string(P) + " workers, " + std::to_string(P) + " scans and permutations");
    state.counters["planos_min_s"] = planos.Minimo();
    state.counters["planos_mediana_s"] = planos.Mediana();
    state.counters["permutaciones_min_s"] = permutaciones.Minimo();
    state.counters["permutaciones_mediana_s"] = permutaciones.Mediana();
    state.counters["proporcion"] = planos.Minimo() / permutaciones.Minimo();
    state.counters["proporcion_mediana"] = planos.Mediana() / permutaciones.Mediana();
    state.counters["carga"] = carga;
}
BENCHMARK(BM_PermutacionesTodosNucleos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PermutacionUna(benchmark::State& state) {
    Conjunto c(8000, 1250, 1250, 2027);
    Medida plano, permutacion;
    const double carga = CargaMedia();
    for (auto _ : state) {
        for (int vez = 0; vez < 3; ++vez) {
            const double t = c.Ejecutar(1, {});
            const double q = c.Ejecutar(1, {"--permutations", "1"});
            if (t < 0 || q < 0) {
                state.SkipWithError("trvx failed");
                return;
            }
            plano.veces.push_back(t);
            permutacion.veces.push_back(q);
        }
    }
    const long picoPlano = c.Pico(1, {}), picoPermutacion = c.Pico(1, {"--permutations", "1"});
    state.counters["plano_min_s"] = plano.Minimo();
    state.counters["plano_mediana_s"] = plano.Mediana();
    state.counters["permutacion_min_s"] = permutacion.Minimo();
    state.counters["permutacion_mediana_s"] = permutacion.Mediana();
    state.counters["proporcion"] = plano.Minimo() / permutacion.Minimo();
    state.counters["plano_pico_MiB"] = static_cast<double>(picoPlano) / 1024.0;
    state.counters["permutacion_pico_MiB"] = static_cast<double>(picoPermutacion) / 1024.0;
    state.counters["carga"] = carga;
}
BENCHMARK(BM_PermutacionUna)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
