// End-to-end timings of the pair scans: the built trvx binary on 2,000
// variables, 300 cases and 300 controls per study, 2 studies; the
// epistatic-model scan with 256 models. Intermediates and the noise filter
// are off, so the time is the counting and the statistics.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>

#include "Apoyo.h"

using namespace trvx::apoyo;

namespace {

constexpr int kVariables = 2000;
constexpr int kIndividuos = 300;
constexpr int kEstudios = 2;
constexpr int kModelos = 256;

// One run directory per scan kind and worker count, sharing the same study
// files (written once).
class DatosBanco {
public:
    static DatosBanco& Instancia() {
        static DatosBanco d;
        return d;
    }
    const std::string& Entrada() const { return entrada_; }
    const std::string& Modelos() const { return modelos_; }

private:
    DatosBanco() : entrada_(dir_ / "entrada") {
        std::mt19937_64 azar(2026);
        std::vector<Matriz> F, C;
        for (int e = 0; e < kEstudios; ++e) {
            F.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.05, 0.01));
            C.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.05, 0.01));
        }
        EscribirEstudios(entrada_, F, C);
        // Every model of nine cells with two to seven risk cells, as many as needed.
        for (int m = 1; m < 512 && static_cast<int>(modelos_.size()) < kModelos * 10; ++m) {
            const int n = __builtin_popcount(static_cast<unsigned>(m));
            if (n < 2 || n > 7) continue;
            for (int i = 0; i < 9; ++i) modelos_ += (m >> i) & 1 ? '1' : '0';
            modelos_ += '\n';
        }
    }
    DirectorioTemporal dir_;
    std::string entrada_;
    std::string modelos_;
};

void Ejecutar(benchmark::State& state, int tipo, const char* umbral) {
    DatosBanco& datos = DatosBanco::Instancia();
    const int trabajadores = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        DirectorioTemporal dir;
        Parametros p;
        p.numVariables = kVariables;
        p.orden = 1;
        p.tipoProceso = tipo;
        p.numEstudios = kEstudios;
        p.nF = p.nC = p.nCF = kIndividuos;
        p.umbralZ2 = umbral;
        p.numProcesos = trabajadores;
        p.numModelos = tipo == 4 ? kModelos : 0;
        p.rutaEntrada = datos.Entrada();
        p.rutaSalida = dir / "salida";
        CrearSubdirectoriosSalida(p.rutaSalida);
        EscribirFichero(dir / "DatosEntrada.txt", TextoDatosEntrada(p));
        EscribirFichero(dir / "ModelosEpistatico.ini", datos.Modelos());
        state.ResumeTiming();
        const Ejecucion e = EjecutarTrvx(dir.Ruta());
        if (e.estado != 0) {
            state.SkipWithError(("trvx failed: " + e.errorEstandar).c_str());
            break;
        }
    }
    const double pares = static_cast<double>(kVariables) * (kVariables - 1) / 2;
    state.counters["pairs/s"] = benchmark::Counter(pares, benchmark::Counter::kIsRate);
    if (tipo == 4) state.counters["pair-models/s"] = benchmark::Counter(pares * kModelos, benchmark::Counter::kIsRate);
}

void BM_CocienteChi(benchmark::State& state) { Ejecutar(state, 3, "2"); }
void BM_Modelos256(benchmark::State& state) { Ejecutar(state, 4, "10.83"); }

}  // namespace

BENCHMARK(BM_CocienteChi)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Modelos256)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
