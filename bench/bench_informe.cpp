// `trvx report` over 1,000,000 result lines: 2,000 variables with names, 2
// studies of 300 cases and 300 controls, noise filter on, 4 workers' files
// with their filter verdicts. Measures the whole command (reading, the
// figures of every row, ranking, report.tsv and report.svg) and its peak
// resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "Apoyo.h"

namespace ap = trvx::apoyo;

namespace {

constexpr int kVariables = 2000, kLineas = 1000000, kTrabajadores = 4;

struct DirectorioInforme {
    ap::DirectorioTemporal dir;
    explicit DirectorioInforme(int K) {
        std::mt19937_64 azar(7);
        std::vector<ap::Matriz> F, C;
        for (int s = 0; s < 2; ++s) {
            F.push_back(ap::MatrizAleatoria(azar, kVariables, 300));
            C.push_back(ap::MatrizAleatoria(azar, kVariables, 300));
        }
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        std::string variables = "variable\tid\tchr\tpos\tallele1\tallele2\n";
        for (int v = 1; v <= kVariables; ++v)
            variables += std::to_string(v) + "\trs" + std::to_string(9000 + v) + "\t" +
                         std::to_string(1 + v * 22 / (kVariables + 1)) + "\t" + std::to_string(1000 * v) + "\tA\tG\n";
        ap::EscribirFichero(dir / "variables.tsv", variables);
        // Result lines in the scan's order within each worker: increasing
        // first variables, split over the workers, each with its verdict.
        std::uniform_int_distribution<int> grupo(1, 3), var(1, kVariables), moneda(0, 1);
        for (int w = 1; w <= kTrabajadores; ++w) {
            std::string res, ok, error;
            for (int q = 0; q < kLineas / kTrabajadores; ++q) {
                // K distinct variables in increasing order.
                int x[3] = {var(azar), 0, 0};
                for (int i = 1; i < K; ++i) x[i] = x[i - 1] + 1 + var(azar) % 40;
                const int exceso = std::max(0, x[K - 1] - kVariables);
                for (int i = 0; i < K; ++i) x[i] -= exceso;
                std::string l;
                for (int i = 0; i < K; ++i) {
                    if (i > 0) l += ' ';
                    l += std::to_string(x[i]);
                    l += ' ';
                    l += std::to_string(grupo(azar));
                }
                l += "\n";
                res += l;
                (moneda(azar) ? ok : error) += l;
            }
            const std::string n = std::to_string(w) + ".txt";
            ap::EscribirFichero(dir / "salida/Resultados/Res_" + n, res);
            ap::EscribirFichero(dir / "salida/FiltroOK/OKVarFiltroOK_" + n, ok);
            ap::EscribirFichero(dir / "salida/FiltroError/VarFiltroError_" + n, error);
        }
        ap::Parametros p;
        p.numVariables = kVariables;
        p.orden = K - 1;
        p.numEstudios = 2;
        p.nF = p.nC = p.nCF = 300;
        p.filtro = 1;
        p.numProcesos = kTrabajadores;
        p.umbralZ2 = "3.84";
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    }
};

// Runs the report under the small measuring process, so that the peak
// resident set is the report's alone and not the one of this large process
// it would be forked from. Returns it in KiB, or -1 when the report failed.
long EjecutarMidiendo(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> orden = {TRVX_BINARIO};
    orden.insert(orden.end(), args.begin(), args.end());
    const ap::Ejecucion r = ap::EjecutarTrvxCon(dir, orden, TRVX_PICO_MEMORIA);
    const std::string& s = r.salidaEstandar;
    if (r.estado != 0 || s.empty() || s.back() != '\n') return -1;
    const std::size_t inicio = s.find_last_of('\n', s.size() - 2);
    return std::stol(s.substr(inicio == std::string::npos ? 0 : inicio + 1));
}

// Args: variables per result, rows kept (0: all).
void BM_InformeMillonLineas(benchmark::State& state) {
    const int K = static_cast<int>(state.range(0));
    const DirectorioInforme d(K);
    std::vector<std::string> args = {"report", d.dir.Ruta()};
    if (state.range(1) > 0) args.insert(args.end(), {"--top", std::to_string(state.range(1))});
    long pico = 0;
    for (auto _ : state) {
        pico = EjecutarMidiendo(d.dir.Ruta(), args);
        if (pico < 0) {
            state.SkipWithError("trvx report failed");
            break;
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(pico) / 1024.0;
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(kLineas) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InformeMillonLineas)
    ->ArgNames({"K", "top"})
    ->Args({2, 100})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
