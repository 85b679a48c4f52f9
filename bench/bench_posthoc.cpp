// End-to-end time of a post-hoc run: 10,000 listed pairs, 2 studies of 300
// cases and 300 controls, 2,000 variables; the built trvx binary is run in a
// prepared working directory.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "Apoyo.h"

namespace ap = trvx::apoyo;

namespace {

// Builds every input of a run in its constructor, so the benchmark below only launches the binary
// on finished files. The matrices, the pair list and the parameter file share one size and one
// directory, which lasts as long as the object. Each filter setting gets its own directory, reused
// by all its iterations.
struct DirectorioPostHoc {
    ap::DirectorioTemporal dir;
    DirectorioPostHoc(int variables, int pares, int filtro) {
        // The fixed seed makes repeated runs start from the same random sequence, which keeps
        // their times comparable.
        std::mt19937_64 azar(42);
        std::vector<ap::Matriz> F, C, CF;
        for (int s = 0; s < 2; ++s) {
            F.push_back(ap::MatrizAleatoria(azar, variables, 300));
            C.push_back(ap::MatrizAleatoria(azar, variables, 300));
            if (filtro) CF.push_back(ap::MatrizAleatoria(azar, variables, 300));
        }
        ap::EscribirEstudios(dir / "entrada", F, C, CF);
        ap::CrearDirectorio(dir / "salida");
        std::uniform_int_distribution<int> var(1, variables), grupo(1, 3);
        std::string lista;
        // Both halves of a line are drawn independently, so pairs may repeat or name one variable
        // twice, as in "17 2 17 3".
        for (int q = 0; q < pares; ++q)
            lista += std::to_string(var(azar)) + " " + std::to_string(grupo(azar)) + " " + std::to_string(var(azar)) +
                     " " + std::to_string(grupo(azar)) + "\n";
        ap::EscribirFichero(dir / "lista.txt", lista);
        ap::Parametros p;
        p.numVariables = variables;
        p.orden = 1;
        p.numEstudios = 2;
        // Must match the 300 individuals per matrix above; nCF is set even when no CF matrices are
        // made.
        p.nF = p.nC = p.nCF = 300;
        p.filtro = filtro;
        p.origen = 2;
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        p.rutaPostHoc = dir / "lista.txt";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    }
};

void BM_PostHocExtremoAExtremo(benchmark::State& state) {
    const int filtro = static_cast<int>(state.range(0));
    // Built before the loop so that generating the data is not timed.
    const DirectorioPostHoc d(2000, 10000, filtro);
    for (auto _ : state) {
        const ap::Ejecucion r = ap::EjecutarTrvx(d.dir.Ruta(), TRVX_BINARIO);
        if (r.estado != 0) {
            state.SkipWithError(("trvx failed: " + r.errorEstandar).c_str());
            break;
        }
    }
    // Five iterations give 50,000 pairs; over 2 seconds that reports 25,000 pairs/s.
    state.counters["pairs/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
// Wall time is needed because the work happens in another process, whose CPU time is not counted
// here.
BENCHMARK(BM_PostHocExtremoAExtremo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
