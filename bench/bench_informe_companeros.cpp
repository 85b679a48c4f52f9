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
//
// BM_InformeCompanerosTrios: `trvx report DIR --partners 99` on all cores
// for a triple scan of 2,000 variables in 2 studies of 233 cases and 227
// controls, with the same planted effect at variable 1. The result file
// holds, as the scan would write them at a low threshold, the triples of
// variable 1's homozygote with the common groups (1, 2) of variables x and
// y for y = x + 1 .. x + 5 (39,940 rows). Significance comes from a
// permutations.tsv of 99 maxima placed so that the 2,000 strongest rows
// are family-wise significant (p_fwer <= 0.05), the count of the planted
// sets' rows; permuting a triple scan 99 times would take longer than the
// whole benchmark. With the default member limit (1,666 for triples) and
// with one that every row's members fit in. Counters: members of 2
// variables swept, significant rows, rows with figures (fewer when the
// member limit binds), peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/PermutacionesCorrida.h"
#include "permutaciones/FicheroPermutaciones.h"

namespace ap = trvx::apoyo;

namespace {

constexpr int kVariables = 28501, kPermutaciones = 200;

// Two studies of V variables, variable 1's homozygote of code 3 carried by
// 60% of the cases and 10% of the controls, in dir/entrada, and the output
// folders.
void EscribirPlantados(const ap::DirectorioTemporal& dir, std::uint64_t semilla, int V, int casos, int controles) {
    std::mt19937_64 azar(semilla);
    const auto frecuencias = ap::FrecuenciasAleatorias(azar, V, 0.05, 0.5);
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
}

struct DirectorioCompaneros {
    ap::DirectorioTemporal dir;
    DirectorioCompaneros(int casos, int controles) {
        EscribirPlantados(dir, 25, kVariables, casos, controles);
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

// The members the report swept, from its line "partners (...): M variables
// swept" (or "M members of 2 variables swept").
double Barridas(const std::string& salida, const std::string& que) {
    const std::size_t fin = salida.find(que);
    if (fin == std::string::npos) return 0;
    const std::size_t ini = salida.rfind(' ', fin - 1);
    return std::stod(salida.substr(ini + 1, fin - ini - 1));
}

// The benchmark's rounds of the report `args` in `dir`, partners.tsv
// removed before each: the last round's peak (KiB) and members swept, as
// its line "...: M<que>" says.
std::pair<long, double> Rondas(benchmark::State& state, const ap::DirectorioTemporal& dir,
                               const std::vector<std::string>& args, const std::string& que) {
    long pico = 0;
    double miembros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir / "partners.tsv");
        state.ResumeTiming();
        std::string salida;
        pico = EjecutarMidiendo(dir.Ruta(), args, salida);
        if (pico < 0) {
            state.SkipWithError(("trvx report --partners failed: " + salida).c_str());
            break;
        }
        miembros = Barridas(salida, que);
    }
    return {pico, miembros};
}

// Args: cases and controls per study.
void BM_InformeCompaneros(benchmark::State& state) {
    const DirectorioCompaneros d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<std::string> args = {"report", d.dir.Ruta(), "--partners", std::to_string(kPermutaciones),
                                           "--partners-members", "1001"};
    const auto [pico, miembros] = Rondas(state, d.dir, args, " variables swept");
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

constexpr int kVariablesTrios = 2000, kPermutacionesTrios = 99;
constexpr std::size_t kSignificativasTrios = 2000;

// The triple scan's directory: studies, result file, and permutations.tsv.
struct DirectorioTrios {
    ap::DirectorioTemporal dir;
    DirectorioTrios() {
        EscribirPlantados(dir, 31, kVariablesTrios, 233, 227);
        std::string res;
        for (int x = 2; x <= kVariablesTrios; ++x)
            for (int y = x + 1; y <= std::min(x + 5, kVariablesTrios); ++y)
                for (int h = 1; h <= 2; ++h)
                    for (int k = 1; k <= 2; ++k)
                        res += "1 3 " + std::to_string(x) + " " + std::to_string(h) + " " + std::to_string(y) + " " +
                               std::to_string(k) + "\n";
        ap::EscribirFichero(dir / "salida/Resultados/Res_1.txt", res);
        ap::Parametros p;
        p.numVariables = kVariablesTrios;
        p.orden = 2;
        p.numEstudios = 2;
        p.nF = 233;
        p.nC = 227;
        p.nCF = 0;
        p.numProcesos = 1;
        p.umbralZ2 = "3.84";
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
        Permutaciones();
    }

    // 99 maxima: 95 below the 2,000th strongest row's min_Z2, 4 far above,
    // so that exactly the rows above the 95 reach p_fwer <= 0.05.
    void Permutaciones() const {
        std::string salida;
        if (EjecutarMidiendo(dir.Ruta(), {"report", dir.Ruta()}, salida) < 0) return;
        std::vector<double> fuerzas;
        std::istringstream in(ap::LeerFichero(dir / "report.tsv"));
        std::size_t columna = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.empty() || l[0] == '#') continue;
            std::vector<std::string> campos;
            std::istringstream cs(l);
            for (std::string c; std::getline(cs, c, '\t');) campos.push_back(c);
            if (columna == 0) {
                columna = static_cast<std::size_t>(std::find(campos.begin(), campos.end(), "min_Z2") - campos.begin());
                continue;
            }
            fuerzas.push_back(std::stod(campos.at(columna)));
        }
        if (fuerzas.size() <= kSignificativasTrios) return;
        const double corte = fuerzas[kSignificativasTrios - 1], siguiente = fuerzas[kSignificativasTrios];
        std::vector<std::pair<std::int32_t, double>> filas;
        for (int p = 1; p <= kPermutacionesTrios; ++p)
            filas.push_back({p, p <= 4   ? 10 * corte
                                : p == 5 ? (corte + siguiente) / 2
                                         : siguiente * (0.5 + 0.4 * (p % 90) / 90.0)});
        const trvx::CorridaInforme c = trvx::CargarCorridaInforme(dir.Ruta());
        trvx::CabeceraPermutaciones cab;
        cab.analisis = "combination scan, hard kind, triples (K = 3)";
        cab.permutaciones = kPermutacionesTrios;
        cab.estudios = 2;
        cab.grupos = trvx::GruposPorPermutacion(kVariablesTrios, 3);
        for (const std::string& l : trvx::HuellaCorrida(c)) cab.huella += l + "\n";
        trvx::EscribirPermutaciones(dir / "permutations.tsv", cab, filas);
    }
};

// "partner figures: X of the Y family-wise significant rows ...": X and Y.
std::pair<double, double> ConFiguras(const std::string& tsv) {
    const std::string marca = "# partner figures: ";
    const std::size_t i = tsv.find(marca);
    if (i == std::string::npos) return {0, 0};
    std::istringstream in(tsv.substr(i + marca.size()));
    double x = 0, y = 0;
    std::string de, the;
    in >> x >> de >> the >> y;
    return {x, y};
}

// Arg: --partners-members (0: the default for triples, 1,666).
void BM_InformeCompanerosTrios(benchmark::State& state) {
    const DirectorioTrios d;
    if (!std::filesystem::exists(d.dir / "permutations.tsv")) {
        state.SkipWithError("the triple scan's directory could not be made");
        return;
    }
    std::vector<std::string> args = {"report", d.dir.Ruta(), "--partners", std::to_string(kPermutacionesTrios)};
    if (state.range(0) > 0) {
        args.push_back("--partners-members");
        args.push_back(std::to_string(state.range(0)));
    }
    const auto [pico, miembros] = Rondas(state, d.dir, args, " members of 2 variables swept");
    const auto [conFiguras, significativas] = ConFiguras(ap::LeerFichero(d.dir / "report.tsv"));
    state.counters["peak_MiB"] = static_cast<double>(pico) / 1024.0;
    state.counters["members"] = miembros;
    state.counters["significant"] = significativas;
    state.counters["with_figures"] = conFiguras;
    state.counters["load"] = ap::CargaMedia();
}
BENCHMARK(BM_InformeCompanerosTrios)
    ->ArgName("members")
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
