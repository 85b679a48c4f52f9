// `trvx report DIR --partners 199` on a planted interaction with effects of
// its own members, and its p_add phase apart: 28,501 variables in 2 studies
// of 1,000 cases and 1,000 controls; carriers of the heterozygotes of both
// variable 100 and variable 4,000 (allele frequency 0.5) have 2.5 times the
// odds, so each heterozygote alone has an effect too; every other variable
// at a frequency between 0.05 and 0.5, 1% missing. The hard pair scan at
// Z2 >= 10.83 and 200 permutations of it are made once (not timed); then
// three reports, each under the small measuring process:
// - "whole": partners.tsv and additive.tsv removed first: the figures, every
//   member's sweeps, the draws and sweeps of every pair tested, both files
//   and the four report files;
// - "add": additive.tsv alone removed: the same with the members' sweeps
//   read back from partners.tsv;
// - "read": both files there: the report reading them.
// The p_add phase is add - read. Counters: seconds and peak resident memory
// of each, the members swept and the pairs drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace ap = trvx::apoyo;

namespace {

constexpr int kVariables = 28501, kA = 100, kB = 4000, kIndividuos = 1000;

// One study: individuals drawn at the two planted variables and labelled by
// their odds until both groups are full; the other variables drawn for the
// individuals kept.
void Estudio(std::mt19937_64& azar, const std::vector<double>& frecuencias, ap::Matriz& F, ap::Matriz& C) {
    std::uniform_real_distribution<double> u(0, 1);
    const auto genotipo = [&](double f) { return 1 + (u(azar) < f) + (u(azar) < f); };
    std::vector<std::pair<int, int>> casos, controles;
    while (static_cast<int>(casos.size()) < kIndividuos || static_cast<int>(controles.size()) < kIndividuos) {
        const int a = genotipo(0.5), b = genotipo(0.5);
        const double odds = 0.4 * (a == 2 && b == 2 ? 2.5 : 1.0);
        auto& grupo = u(azar) < odds / (1 + odds) ? casos : controles;
        if (static_cast<int>(grupo.size()) < kIndividuos) grupo.emplace_back(a, b);
    }
    F = ap::MatrizFrecuencias(azar, frecuencias, kIndividuos, 0.01);
    C = ap::MatrizFrecuencias(azar, frecuencias, kIndividuos, 0.01);
    for (int j = 0; j < kIndividuos; ++j) {
        F[kA - 1][static_cast<std::size_t>(j)] = static_cast<char>('0' + casos[static_cast<std::size_t>(j)].first);
        F[kB - 1][static_cast<std::size_t>(j)] = static_cast<char>('0' + casos[static_cast<std::size_t>(j)].second);
        C[kA - 1][static_cast<std::size_t>(j)] = static_cast<char>('0' + controles[static_cast<std::size_t>(j)].first);
        C[kB - 1][static_cast<std::size_t>(j)] = static_cast<char>('0' + controles[static_cast<std::size_t>(j)].second);
    }
}

struct DirectorioAditivo {
    ap::DirectorioTemporal dir;
    std::string falta;
    DirectorioAditivo() {
        std::mt19937_64 azar(30);
        const auto frecuencias = ap::FrecuenciasAleatorias(azar, kVariables, 0.05, 0.5);
        std::vector<ap::Matriz> F(2), C(2);
        for (int s = 0; s < 2; ++s) Estudio(azar, frecuencias, F[static_cast<std::size_t>(s)], C[static_cast<std::size_t>(s)]);
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        ap::Parametros p;
        p.numVariables = kVariables;
        p.orden = 1;
        p.numEstudios = 2;
        p.nF = p.nC = kIndividuos;
        p.nCF = 0;
        p.numProcesos = 8;
        p.umbralZ2 = "10.83";
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
        for (const std::vector<std::string>& orden : {std::vector<std::string>{}, {"--permutations", "200"}}) {
            const ap::Ejecucion e = ap::EjecutarTrvxCon(dir.Ruta(), orden, TRVX_BINARIO);
            if (e.estado != 0) {
                falta = "trvx " + (orden.empty() ? std::string() : orden[0]) + ": " + e.errorEstandar;
                return;
            }
        }
    }
};

struct Medida {
    double segundos = -1;
    long pico = -1;  // KiB
    std::string salida;
};

Medida Informar(const std::string& dir) {
    Medida m;
    const auto t0 = std::chrono::steady_clock::now();
    const ap::Ejecucion r =
        ap::EjecutarTrvxCon(dir, {TRVX_BINARIO, "report", dir, "--partners", "199"}, TRVX_PICO_MEMORIA);
    m.segundos = ap::Segundos(t0);
    m.salida = r.salidaEstandar;
    const std::string& s = r.salidaEstandar;
    if (r.estado != 0 || s.size() < 2 || s.back() != '\n') return m;
    const std::size_t inicio = s.find_last_of('\n', s.size() - 2);
    m.pico = std::stol(s.substr(inicio == std::string::npos ? 0 : inicio + 1));
    return m;
}

// The number before `que` in the report's lines ("... 998 variables swept",
// "1 pair drawn and swept").
double Cuenta(const std::string& salida, const std::string& que) {
    const std::size_t fin = salida.find(que);
    if (fin == std::string::npos) return 0;
    const std::size_t ini = salida.rfind(' ', fin - 1);
    return std::stod(salida.substr(ini + 1, fin - ini - 1));
}

void BM_InformeAditivo(benchmark::State& state) {
    const DirectorioAditivo d;
    if (!d.falta.empty()) {
        state.SkipWithError(d.falta.c_str());
        return;
    }
    Medida todo, add, leer;
    for (auto _ : state) {
        std::filesystem::remove(d.dir / "partners.tsv");
        std::filesystem::remove(d.dir / "additive.tsv");
        todo = Informar(d.dir.Ruta());
        std::filesystem::remove(d.dir / "additive.tsv");
        add = Informar(d.dir.Ruta());
        leer = Informar(d.dir.Ruta());
        if (todo.pico < 0 || add.pico < 0 || leer.pico < 0) {
            state.SkipWithError(("trvx report --partners failed: " + todo.salida + add.salida + leer.salida).c_str());
            break;
        }
    }
    state.counters["whole_s"] = todo.segundos;
    state.counters["whole_MiB"] = static_cast<double>(todo.pico) / 1024.0;
    state.counters["add_s"] = add.segundos;
    state.counters["add_MiB"] = static_cast<double>(add.pico) / 1024.0;
    state.counters["read_s"] = leer.segundos;
    state.counters["read_MiB"] = static_cast<double>(leer.pico) / 1024.0;
    state.counters["p_add_s"] = add.segundos - leer.segundos;
    state.counters["members"] = Cuenta(todo.salida, " variables swept");
    state.counters["pairs"] = Cuenta(todo.salida, " pair");
    state.counters["load"] = ap::CargaMedia();
    // What the test made of the rows: the count lines and the rows with p_add.
    std::string lineas = todo.salida;
    std::istringstream tsv(ap::LeerFichero(d.dir / "report.tsv"));
    for (std::string l; std::getline(tsv, l);)
        if (l.rfind("# partner figures", 0) == 0 || l.rfind("# additive figures", 0) == 0 ||
            (!l.empty() && l[0] != '#' && l.find("\tNA", l.size() - 3) == std::string::npos))
            lineas += l.substr(0, 100) + " ... " + l.substr(l.size() > 60 ? l.size() - 60 : 0) + "\n";
    std::fputs(lineas.c_str(), stderr);
}
BENCHMARK(BM_InformeAditivo)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
