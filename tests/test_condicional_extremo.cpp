// End-to-end runs of the conditional analysis (run mode 1) on small study
// sets: the whole output tree is compared with what a plain per-individual
// model of the analysis predicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ModeloCondicionalIngenuo.h"

namespace {

using namespace trvx;
using apoyo::Matriz;

// A run directory with its study set, parameters and the model's view of it.
struct Corrida {
    apoyo::DirectorioTemporal dir;
    ingenuo::Datos datos;
    apoyo::Parametros par;

    Corrida() {
        par.origen = 1;
        par.rutaEntrada = dir / "entrada";
        par.rutaSalida = dir / "salida";
    }
    // Writes the study files and DatosEntrada.txt (the output directory and
    // the sub-directories not listed in `sinCrear`), then runs trvx.
    apoyo::Ejecucion Ejecutar(const std::vector<std::string>& sinCrear = {}) {
        par.numVariables = datos.numVariables();
        par.numEstudios = datos.numEstudios();
        par.nF = datos.nF;
        par.nC = datos.nC;
        par.tipoProceso = datos.tipo;
        // With the filter on and no filter controls of its own, the run reads
        // a copy of the controls.
        const std::vector<Matriz>& CF = datos.CF.empty() ? datos.C : datos.CF;
        par.nCF = datos.CF.empty() ? datos.nC : datos.nCF;
        apoyo::EscribirEstudios(par.rutaEntrada, datos.F, datos.C, par.filtro == 1 ? CF : std::vector<Matriz>{});
        apoyo::CrearDirectorio(par.rutaSalida);
        for (const char* d : {"Resultados", "ResultadosIntermedios", "FiltroOK", "FiltroError",
                              "ResultadosIntermediosFiltro"})
            if (std::find(sinCrear.begin(), sinCrear.end(), d) == sinCrear.end())
                apoyo::CrearDirectorio(par.rutaSalida + "/" + d);
        apoyo::EscribirFichero(dir / "DatosEntrada.txt", apoyo::TextoDatosEntrada(par));
        return apoyo::EjecutarTrvx(dir.Ruta());
    }
    std::map<std::string, std::string> Salida() const { return apoyo::ArbolFicheros(par.rutaSalida); }
};

std::string Res(int k) { return "Resultados/Res_" + std::to_string(k) + ".txt"; }

// Random genotypes, the same in distribution for cases and controls.
void Aleatorios(ingenuo::Datos& d, std::uint64_t semilla, int numVariables, int numEstudios, int n) {
    std::mt19937_64 azar(semilla);
    d.nF = d.nC = n;
    d.F.clear();
    d.C.clear();
    for (int s = 0; s < numEstudios; ++s) {
        d.F.push_back(apoyo::MatrizAleatoria(azar, numVariables, n, 0.05, 0.02));
        d.C.push_back(apoyo::MatrizAleatoria(azar, numVariables, n, 0.05, 0.02));
    }
}

// Variable v of every study: cases mostly code 1 (with a few missing),
// controls mostly code 2: associated in every study.
void Plantar(ingenuo::Datos& d, int v, double parte = 1.0, std::uint64_t semilla = 7) {
    std::mt19937_64 azar(semilla + static_cast<std::uint64_t>(v));
    std::uniform_real_distribution<double> u(0, 1);
    for (std::size_t s = 0; s < d.F.size(); ++s) {
        auto& fila = d.F[s][static_cast<std::size_t>(v - 1)];
        for (std::size_t j = 0; j < fila.size(); ++j)
            if (u(azar) < parte) fila[j] = j % 13 == 5 ? '0' : '1';
        auto& filaC = d.C[s][static_cast<std::size_t>(v - 1)];
        for (std::size_t j = 0; j < filaC.size(); ++j)
            if (u(azar) < parte) filaC[j] = '2';
    }
}

// The expected tree: the list, and the given results file per worker; every
// other file the workers open must be present and empty.
void ComprobarArbol(const Corrida& c, const std::vector<std::string>& res) {
    std::map<std::string, std::string> esperado;
    esperado["ResCondicional.txt"] = ingenuo::Lista(ingenuo::Seleccionadas(c.datos));
    for (std::size_t k = 1; k <= res.size(); ++k) {
        const std::string n = std::to_string(k);
        esperado[Res(static_cast<int>(k))] = res[k - 1];
        if (c.par.intermedios == 1) esperado["ResultadosIntermedios/ResIntermedios_" + n + ".txt"];
        if (c.par.filtro == 1) {
            esperado["FiltroOK/OKVarFiltroOK_" + n + ".txt"];
            esperado["FiltroError/VarFiltroError_" + n + ".txt"];
        }
        if (c.par.intermedios == 1 && c.par.filtro == 1)
            esperado["ResultadosIntermediosFiltro/ResIntermediosFiltro_" + n + ".txt"];
    }
    EXPECT_EQ(c.Salida(), esperado);
}

int Apariciones(const std::string& texto, const std::string& trozo) {
    int n = 0;
    for (auto p = texto.find(trozo); p != std::string::npos; p = texto.find(trozo, p + 1)) ++n;
    return n;
}

// The driver's end stamp: "\n" and the 24-character date text with its line end.
bool TerminaConMarca(const std::string& salida) {
    static const std::regex marca(R"(\n[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)");
    return salida.size() >= 26 && std::regex_match(salida.substr(salida.size() - 26), marca);
}

TEST(CondicionalExtremo, SinSeleccionadasTodosLosFicherosVacios) {
    for (int simultaneo : {0, 1}) {
        SCOPED_TRACE(simultaneo);
        Corrida c;
        Aleatorios(c.datos, 11, 8, 2, 20);
        c.datos.umbralMonogenico = 1e9;
        c.par.umbralMonogenico = "1e9";
        c.par.simultaneo = simultaneo;
        c.par.numProcesos = 3;
        c.par.intermedios = 1;
        c.par.filtro = 1;
        const auto e = c.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        ASSERT_TRUE(ingenuo::Seleccionadas(c.datos).empty());
        ComprobarArbol(c, {"", "", ""});
        EXPECT_NE(e.salidaEstandar.find("\nRealizando Proceso\n"), std::string::npos);
        // Standard output was flushed before the workers started.
        EXPECT_EQ(Apariciones(e.salidaEstandar, "Realizando Proceso"), 1);
        EXPECT_EQ(Apariciones(e.salidaEstandar, "Cargando datos entrada"), 1);
        EXPECT_TRUE(TerminaConMarca(e.salidaEstandar)) << e.salidaEstandar;
    }
}

TEST(CondicionalExtremo, UnaSeleccionada) {
    Corrida c;
    Aleatorios(c.datos, 12, 9, 2, 30);
    Plantar(c.datos, 4);
    c.datos.umbralMonogenico = 14;
    c.par.umbralMonogenico = "14";
    ASSERT_EQ(ingenuo::Seleccionadas(c.datos), std::vector<int>{4});
    for (int simultaneo : {1, 0, 2}) {  // any value but 1 is the conditional variant
        SCOPED_TRACE(simultaneo);
        c.par.simultaneo = simultaneo;
        c.par.numProcesos = 2;
        const auto e = c.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        // Simultaneous: no combination of one variable. Conditional: the
        // variable paired with all eight others.
        const auto res = simultaneo == 1 ? ingenuo::Simultaneo(c.datos, 2, 1) : ingenuo::Condicional(c.datos, 2, 1);
        if (simultaneo == 1) {
            EXPECT_EQ(res, (std::vector<std::string>{"", ""}));
        } else {
            EXPECT_NE(res[0] + res[1], "");
        }
        ComprobarArbol(c, res);
    }
}

// n = 10, pairs, two workers: ranges 1-3 and 4-10. Variables 2, 5 and 7 are
// selected: 2 in worker 1, 5 and 7 in worker 2.
struct FixtureRepeticion {
    Corrida c;
    explicit FixtureRepeticion(int procesos, int simultaneo = 0) {
        Aleatorios(c.datos, 21, 10, 2, 40);
        for (int v : {2, 5, 7}) Plantar(c.datos, v);
        c.datos.umbralMonogenico = 15;
        c.par.umbralMonogenico = "15";
        c.par.numProcesos = procesos;
        c.par.simultaneo = simultaneo;
    }
};

TEST(CondicionalExtremo, VariantesCondicionalesComoElModelo) {
    // Order 0 gives worker 1 every variable and the others nothing.
    for (int orden : {1, 0})
        for (int procesos : {1, 2, 3})
            for (int tipo : {0, 1}) {
                SCOPED_TRACE("orden " + std::to_string(orden) + ", " + std::to_string(procesos) + " workers, tipo " +
                             std::to_string(tipo));
                FixtureRepeticion f(procesos);
                f.c.datos.tipo = tipo;
                f.c.par.orden = orden;
                ASSERT_EQ(ingenuo::Seleccionadas(f.c.datos), (std::vector<int>{2, 5, 7}));
                const auto e = f.c.Ejecutar();
                ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
                const auto esperado = ingenuo::Condicional(f.c.datos, procesos, orden);
                if (orden == 0 && procesos > 1) {
                    EXPECT_EQ(esperado[1], "");
                }
                ComprobarArbol(f.c, esperado);
            }
}

TEST(CondicionalExtremo, ParejasConNoSeleccionadasFueraDelRango) {
    FixtureRepeticion f(2);
    const auto e = f.c.Ejecutar();
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    const auto salida = f.c.Salida();
    // Worker 1 holds only variables 1-3; its selected variable 2 is paired
    // with unselected variables of worker 2's range.
    const std::string& res1 = salida.at(Res(1));
    int fuera = 0;
    for (int j : {4, 6, 8, 9, 10})
        for (int g = 1; g <= 3; ++g) fuera += Apariciones(res1, "2 1 " + std::to_string(j) + " " + std::to_string(g) + "\n");
    EXPECT_GT(fuera, 0) << res1;
    // An unselected variable in the range starts no pair: no line of worker 1
    // pairs 1 or 3 with a variable other than 2.
    for (const char* linea : {"1 1 3 ", "1 2 3 ", "3 1 4 ", "3 2 9 "}) EXPECT_EQ(res1.find(linea), std::string::npos);
    ComprobarArbol(f.c, ingenuo::Condicional(f.c.datos, 2, 1));
}

TEST(CondicionalExtremo, RepeticionSaltadaEnElMismoTrabajadorNoEntreTrabajadores) {
    // Pair (5, 7): both in worker 2 with two workers, in worker 1 with one.
    // Pair (2, 5): same worker with one worker, different workers with two.
    const std::string par57 = "5 1 7 1\n", par25 = "2 1 5 1\n";
    {
        FixtureRepeticion f(1);
        ASSERT_EQ(f.c.Ejecutar().estado, 0);
        const auto salida = f.c.Salida();
        EXPECT_EQ(Apariciones(salida.at(Res(1)), par57), 1);
        EXPECT_EQ(Apariciones(salida.at(Res(1)), par25), 1);
    }
    {
        FixtureRepeticion f(2);
        ASSERT_EQ(f.c.Ejecutar().estado, 0);
        const auto salida = f.c.Salida();
        EXPECT_EQ(Apariciones(salida.at(Res(2)), par57), 1);
        EXPECT_EQ(Apariciones(salida.at(Res(1)), par25), 1);
        EXPECT_EQ(Apariciones(salida.at(Res(2)), par25), 1);
    }
}

TEST(CondicionalExtremo, RepeticionConResultadosIntermedios) {
    // With intermediate records on, a skipped pattern writes no test again and
    // a pattern without result is tested again. Pair (5, 7) in one worker:
    // 9 study-1 tests from 5's scan, then one per pattern without result.
    FixtureRepeticion f(1);
    f.c.par.intermedios = 1;
    ASSERT_EQ(f.c.Ejecutar().estado, 0);
    const auto salida = f.c.Salida();
    ingenuo::Escritos res57;
    ingenuo::Datos d = f.c.datos;
    int conResultado = 0;
    for (const auto& G : ingenuo::TodosLosGrupos(2)) conResultado += ingenuo::Evaluar(d, {5, 7}, G, res57);
    ASSERT_GT(conResultado, 0);
    ASSERT_LT(conResultado, 9);
    EXPECT_EQ(Apariciones(salida.at("ResultadosIntermedios/ResIntermedios_1.txt"), "\n5_7    (G1)"),
              9 + (9 - conResultado));
}

TEST(CondicionalExtremo, FiltroDeRuidoConSusPropiosControles) {
    // 30 filter controls against 40 controls: every result's verdict goes to
    // the filter files of its worker, in the order of the results.
    for (int simultaneo : {0, 1}) {
        SCOPED_TRACE(simultaneo);
        FixtureRepeticion f(2, simultaneo);
        std::mt19937_64 azar(5);
        f.c.datos.nCF = 30;
        for (std::size_t s = 0; s < f.c.datos.C.size(); ++s) {
            f.c.datos.CF.push_back(apoyo::MatrizAleatoria(azar, 10, 30, 0.05, 0.02));
            for (int v : {2, 7}) f.c.datos.CF[s][static_cast<std::size_t>(v - 1)] = std::string(30, '2');
        }
        f.c.par.filtro = 1;
        const auto e = f.c.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        const auto esperado = simultaneo == 1 ? ingenuo::SimultaneoCompleto(f.c.datos, 2, 1)
                                              : ingenuo::CondicionalCompleto(f.c.datos, 2, 1);
        std::map<std::string, std::string> arbol;
        arbol["ResCondicional.txt"] = "2\n5\n7\n";
        std::string ok, error;
        for (int k = 1; k <= 2; ++k) {
            const auto& x = esperado[static_cast<std::size_t>(k - 1)];
            arbol[Res(k)] = x.res;
            arbol["FiltroOK/OKVarFiltroOK_" + std::to_string(k) + ".txt"] = x.filtroOK;
            arbol["FiltroError/VarFiltroError_" + std::to_string(k) + ".txt"] = x.filtroError;
            ok += x.filtroOK;
            error += x.filtroError;
        }
        EXPECT_NE(ok, "");
        EXPECT_NE(error, "");
        EXPECT_EQ(f.c.Salida(), arbol);
    }
}

TEST(CondicionalExtremo, SimultaneoComoElModelo) {
    Corrida base;
    Aleatorios(base.datos, 31, 12, 2, 40);
    for (int v : {1, 3, 4, 8, 10, 12}) Plantar(base.datos, v, 0.6, 100);
    base.datos.umbralMonogenico = 8;
    const auto sel = ingenuo::Seleccionadas(base.datos);
    ASSERT_GE(sel.size(), 5u);
    ASSERT_LE(sel.size(), 8u);
    for (int orden : {1, 2, 3, 4}) {
        for (int procesos : {1, 3}) {
            for (int tipo : {0, 1}) {
                SCOPED_TRACE("orden " + std::to_string(orden) + ", " + std::to_string(procesos) + " workers, tipo " +
                             std::to_string(tipo));
                Corrida c;
                c.datos = base.datos;
                c.datos.tipo = tipo;
                c.par.umbralMonogenico = "8";
                c.par.simultaneo = 1;
                c.par.orden = orden;
                c.par.numProcesos = procesos;
                const auto e = c.Ejecutar();
                ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
                const auto esperado = ingenuo::Simultaneo(c.datos, procesos, orden);
                std::string todo;
                for (const auto& r : esperado) todo += r;
                EXPECT_NE(todo, "");
                ComprobarArbol(c, esperado);
            }
        }
    }
}

TEST(CondicionalExtremo, SimultaneoDeOrdenFueraDeRangoNoEvalua) {
    for (int orden : {0, 5}) {
        SCOPED_TRACE(orden);
        FixtureRepeticion f(2, 1);
        f.c.par.orden = orden;
        f.c.par.intermedios = 1;
        const auto e = f.c.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        ComprobarArbol(f.c, {"", ""});
    }
}

TEST(CondicionalExtremo, SubdirectorioQueFalta) {
    struct Caso {
        int simultaneo;
        const char* falta;
        const char* mensaje;
    };
    const Caso casos[] = {
        {1, "Resultados", "Error al abrir pFich"},
        {0, "Resultados", "Error al abrir pFich"},
        {1, "ResultadosIntermedios", "TRVX Error Resintermedios creacion"},
        {0, "ResultadosIntermedios", "TRVX Error ResIntermiedio Creacion"},
        {1, "FiltroOK", "TRVX Error ResVarFiltroOK creacion"},
        {0, "FiltroOK", "TRVX Error"},
        {1, "FiltroError", "TRVX Error ResVarFiltroError creacion"},
        {0, "FiltroError", "TRVX Error"},
        {1, "ResultadosIntermediosFiltro", "TRVX Error ResIntermedio Creacion"},
        {0, "ResultadosIntermediosFiltro", "TRVX Error"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.simultaneo) + " " + caso.falta);
        FixtureRepeticion f(2, caso.simultaneo);
        f.c.par.intermedios = 1;
        f.c.par.filtro = 1;
        const auto e = f.c.Ejecutar({caso.falta});
        EXPECT_EQ(e.estado, 1);
        // Each worker prints the message once, then the driver's end stamp.
        EXPECT_EQ(Apariciones(e.salidaEstandar, caso.mensaje), 2) << e.salidaEstandar;
        EXPECT_EQ(Apariciones(e.salidaEstandar, "TRVX Error"), caso.mensaje[0] == 'T' ? 2 : 0);
        EXPECT_TRUE(TerminaConMarca(e.salidaEstandar)) << e.salidaEstandar;
        const auto salida = f.c.Salida();
        EXPECT_EQ(salida.at("ResCondicional.txt"), "2\n5\n7\n");
        // The files opened before the failing one are there, and empty.
        if (std::string(caso.falta) != "Resultados") {
            EXPECT_EQ(salida.at(Res(1)), "");
            EXPECT_EQ(salida.at(Res(2)), "");
        }
    }
}

TEST(CondicionalExtremo, ListaQueNoSePuedeAbrir) {
    FixtureRepeticion f(2);
    f.c.par.rutaSalida = f.c.dir / "no-existe";
    apoyo::EscribirEstudios(f.c.par.rutaEntrada, f.c.datos.F, f.c.datos.C);
    f.c.par.numVariables = 10;
    f.c.par.numEstudios = 2;
    f.c.par.nF = f.c.par.nC = 40;
    apoyo::EscribirFichero(f.c.dir / "DatosEntrada.txt", apoyo::TextoDatosEntrada(f.c.par));
    const auto e = apoyo::EjecutarTrvx(f.c.dir.Ruta());
    EXPECT_EQ(e.estado, 1);
    const std::string fin = "TRVX Error ResCondicional";
    ASSERT_GE(e.salidaEstandar.size(), fin.size());
    EXPECT_EQ(e.salidaEstandar.substr(e.salidaEstandar.size() - fin.size()), fin);
    EXPECT_EQ(e.salidaEstandar.find("pFich"), std::string::npos);
}

}  // namespace
