// `trvx report DIR --partners 200 --partners-members 1001` on all cores, for
// the 1,000 strongest family-wise significant rows of a pair scan with one planted
// single-variable effect: 28,501 variables in 2 studies of 233 cases and 227
// controls (the real-shaped set), and the same at 5,000 individuals (2
// studies of 1,250 cases and 1,250 controls). Variable 1's homozygote of
// code 3 is carried by 60% of the cases and 10% of the controls, so its
// pairs with the common genotypes of other variables are significant; the
// result file holds every pair of it with another variable's group, as the
// scan would write them at a low threshold. Measures the whole command (the
// report's figures, the sweeps of every member, partners.tsv, the four
// report files), its peak resident memory, the members swept and the sweeps
// per second; partners.tsv is removed before every round.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace ap = trvx::apoyo;

namespace {

constexpr int kVariables = 28501, kPermutaciones = 200;

struct DirectorioCompaneros {
    ap::DirectorioTemporal dir;
    DirectorioCompaneros(int casos, int controles) {
        std::mt19937_64 azar(25);
        const auto frecuencias = ap::FrecuenciasAleatorias(azar, kVariables, 0.05, 0.5);
        std::vector<ap::Matriz> F, C;
        std::uniform_real_distribution<double> u(0, 1);
        for (int s = 0; s < 2; ++s) {
            F.push_back(ap::MatrizFrecuencias(azar, frecuencias, casos, 0.01));
            C.push_back(ap::MatrizFrecuencias(azar, frecuencias, controles, 0.01));
            for (char& g : F.back()[0]) g = u(azar) < 0.6 ? '3' : u(azar) < 0.5 ? '1' : '2';
            for (char& g : C.back()[0]) g = u(azar) < 0.1 ? '3' : u(azar) < 0.5 ? '1' : '2';
        }
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        std::string res;
        for (int x = 2; x <= kVariables; ++x)
            for (int h = 1; h <= 3; ++h) res += "1 3 " + std::to_string(x) + " " + std::to_string(h) + "\n";
        ap::EscribirFichero(dir / "salida/Resultados/Res_1.txt", res);
        ap::Parametros p;
        p.numVariables = kVariables;
        p.orden = 1;
        p.numEstudios = 2;
        p.nF = casos;
        p.nC = controles;
        p.nCF = 0;
        p.numProcesos = 1;
        p.umbralZ2 = "10.83";
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    }
};

// The report under the small measuring process (its peak resident set
// alone); the peak in KiB and what the report said, or -1 when it failed.
long EjecutarMidiendo(const std::string& dir, const std::vector<std::string>& args, std::string& salida) {
    std::vector<std::string> orden = {TRVX_BINARIO};
    orden.insert(orden.end(), args.begin(), args.end());
    const ap::Ejecucion r = ap::EjecutarTrvxCon(dir, orden, TRVX_PICO_MEMORIA);
    salida = r.salidaEstandar;
    const std::string& s = r.salidaEstandar;
    if (r.estado != 0 || s.empty() || s.back() != '\n') return -1;
    const std::size_t inicio = s.find_last_of('\n', s.size() - 2);
    return std::stol(s.substr(inicio == std::string::npos ? 0 : inicio + 1));
}

// The members the report swept, from its line "partners (...): M variables swept".
double Barridas(const std::string& salida) {
    const std::size_t fin = salida.find(" variables swept");
    if (fin == std::string::npos) return 0;
    const std::size_t ini = salida.rfind(' ', fin - 1);
    return std::stod(salida.substr(ini + 1, fin - ini - 1));
}

// Args: cases and controls per study.
void BM_InformeCompaneros(benchmark::State& state) {
    const DirectorioCompaneros d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<std::string> args = {"report", d.dir.Ruta(), "--partners", std::to_string(kPermutaciones),
                                           "--partners-members", "1001"};
    long pico = 0;
    double miembros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(d.dir / "partners.tsv");
        state.ResumeTiming();
        std::string salida;
        pico = EjecutarMidiendo(d.dir.Ruta(), args, salida);
        if (pico < 0) {
            state.SkipWithError(("trvx report --partners failed: " + salida).c_str());
            break;
        }
        miembros = Barridas(salida);
    }
    state.counters["peak_MiB"] = static_cast<double>(pico) / 1024.0;
    state.counters["members"] = miembros;
    state.counters["sweeps/s"] = benchmark::Counter(miembros * kPermutaciones * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["load"] = ap::CargaMedia();
}
BENCHMARK(BM_InformeCompaneros)
    ->ArgNames({"cases", "controls"})
    ->Args({233, 227})
    ->Args({1250, 1250})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
