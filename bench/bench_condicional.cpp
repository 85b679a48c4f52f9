// End-to-end timing of the conditional analysis (conditional variant): 2,000
// variables, 300 cases and 300 controls in each of 2 studies, by running the
// built trvx binary with 1 and with 8 workers.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>

#include "Apoyo.h"

namespace {

using namespace trvx::apoyo;

constexpr int kVariables = 2000;
constexpr int kIndividuos = 300;
constexpr int kEstudios = 2;
// Selects a few dozen of the random variables (each tested in 3 groups of 2
// studies).
constexpr const char* kUmbralMonogenico = "8.5";

struct Escenario {
    DirectorioTemporal dir;
    Escenario() {
        std::mt19937_64 azar(2026);
        std::vector<Matriz> F, C;
        for (int s = 0; s < kEstudios; ++s) {
            F.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.03, 0.01));
            C.push_back(MatrizAleatoria(azar, kVariables, kIndividuos, 0.03, 0.01));
        }
        EscribirEstudios(dir / "entrada", F, C);
        CrearSubdirectoriosSalida(dir / "salida");
    }
    void Preparar(int procesos, const char* umbralMonogenico = kUmbralMonogenico) const {
        Parametros p;
        p.origen = 1;
        p.simultaneo = 0;
        p.orden = 1;
        p.numVariables = kVariables;
        p.numEstudios = kEstudios;
        p.nF = p.nC = p.nCF = kIndividuos;
        p.umbralZ2 = "6";
        p.umbralMonogenico = umbralMonogenico;
        p.numProcesos = procesos;
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        EscribirFichero(dir / "DatosEntrada.txt", TextoDatosEntrada(p));
    }
};

const Escenario& ElEscenario() {
    static const Escenario e;
    return e;
}

int Lineas(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// state.range(1) 0: the usual selection; 1: a threshold no variable reaches,
// which leaves loading, selection and the start of the workers.
void BM_CondicionalExtremo(benchmark::State& state) {
    const Escenario& e = ElEscenario();
    const int procesos = static_cast<int>(state.range(0));
    e.Preparar(procesos, state.range(1) == 0 ? kUmbralMonogenico : "1e300");
    for (auto _ : state) {
        const Ejecucion r = EjecutarTrvx(e.dir.Ruta());
        if (r.estado != 0) {
            state.SkipWithError(("trvx failed: " + r.salidaEstandar + r.errorEstandar).c_str());
            return;
        }
    }
    int resultados = 0;
    for (int k = 1; k <= procesos; ++k)
        resultados += Lineas(LeerFichero(e.dir / ("salida/Resultados/Res_" + std::to_string(k) + ".txt")));
    state.counters["seleccionadas"] = Lineas(LeerFichero(e.dir / "salida/ResCondicional.txt"));
    state.counters["resultados"] = resultados;
}
BENCHMARK(BM_CondicionalExtremo)
    ->ArgNames({"trabajadores", "sin_seleccion"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
