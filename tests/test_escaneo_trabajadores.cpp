// The scan driver's fan-out: the same records whatever the number of
// workers, the files each worker opens, and the failures of a worker.
#include <gtest/gtest.h>

#include <random>
#include <filesystem>
#include <regex>
#include <set>

#include "Apoyo.h"

namespace {

using namespace trvx::apoyo;

// Writes a complete run directory under dir: study matrices, output subdirectories and
// DatosEntrada.txt. The generator is seeded from semilla alone, and orden, tipo and procesos go
// into the parameters without touching the draws. Two calls with one seed therefore give the same
// matrices even with different worker counts, which the one-against-four comparison relies on.
Parametros Preparar(const std::string& dir, int orden, int tipo, int procesos, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    Parametros p;
    p.numVariables = 11;
    p.orden = orden;
    p.tipoProceso = tipo;
    p.numEstudios = 2;
    p.nF = 40;
    p.nC = 35;
    p.nCF = 30;
    p.umbralZ2 = "1.0";
    p.intermedios = 1;
    p.filtro = 1;
    p.numProcesos = procesos;
    p.rutaEntrada = dir + "/entrada";
    p.rutaSalida = dir + "/salida";
    std::vector<Matriz> F, C, CF;
    for (int s = 0; s < 2; ++s) {
        // The three groups of both studies draw from one generator, so changing the order of these
        // calls, or a group size, changes the matrices that follow.
        F.push_back(MatrizAleatoria(azar, p.numVariables, p.nF, 0.05, 0.03));
        C.push_back(MatrizAleatoria(azar, p.numVariables, p.nC, 0.05, 0.03));
        CF.push_back(MatrizAleatoria(azar, p.numVariables, p.nCF, 0.05, 0.03));
    }
    EscribirEstudios(p.rutaEntrada, F, C, CF);
    // A scan that finds one of its subdirectories missing fails, so they must exist before the
    // program runs. The tests for a missing subdirectory remove one after this call.
    CrearSubdirectoriosSalida(p.rutaSalida);
    EscribirFichero(dir + "/DatosEntrada.txt", TextoDatosEntrada(p));
    return p;
}

// Must equal the program's header byte for byte. Otherwise Concatenar leaves it in place, and the
// text of four workers holds four headers against one.
const std::string kCabecera = "Variable   Grupo    Estrato    A  NulF  C  NulC     OR       Z        Z2\n" +
                              std::string(72, '_') + "\n";

// The files of one kind of every worker, in worker order, headers dropped.
std::string Concatenar(const std::map<std::string, std::string>& arbol, const std::string& prefijo, int n) {
    // Joining in the order 1 to n reproduces the one-worker text only if the records of worker k
    // all come before those of worker k + 1, so the comparison also checks how the work is split.
    std::string r;
    for (int k = 1; k <= n; ++k) {
        // at throws when a worker's file is missing, so the test fails instead of comparing a
        // shorter text.
        std::string t = arbol.at(prefijo + std::to_string(k) + ".txt");
        // rfind with position 0 matches at the start only; a file without the header passes
        // through unchanged.
        if (t.rfind(kCabecera, 0) == 0) t = t.substr(kCabecera.size());
        r += t;
    }
    return r;
}

// The combination order and process type of one comparison, handed to Preparar as they are.
struct Reparto {
    int orden, tipo;
};

class ScanRepartido : public ::testing::TestWithParam<Reparto> {};

TEST_P(ScanRepartido, VariosTrabajadoresEscribenLoMismoQueUno) {
    const auto [orden, tipo] = GetParam();
    DirectorioTemporal uno, cuatro;
    // Same seed, so the two directories differ in the number of workers and not in their data.
    Preparar(uno.Ruta(), orden, tipo, 1, 42);
    Preparar(cuatro.Ruta(), orden, tipo, 4, 42);
    ASSERT_EQ(EjecutarTrvx(uno.Ruta()).estado, 0);
    ASSERT_EQ(EjecutarTrvx(cuatro.Ruta()).estado, 0);
    const auto a = ArbolFicheros(uno / "salida"), b = ArbolFicheros(cuatro / "salida");
    // Five kinds of file per worker: 5 x 1 = 5 here and 5 x 4 = 20 below.
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(b.size(), 20u);
    for (const char* prefijo : {"Resultados/Res_", "ResultadosIntermedios/ResIntermedios_", "FiltroOK/OKVarFiltroOK_",
                                "FiltroError/VarFiltroError_", "ResultadosIntermediosFiltro/ResIntermediosFiltro_"}) {
        EXPECT_EQ(Concatenar(b, prefijo, 4), Concatenar(a, prefijo, 1)) << prefijo;
    }
    // Two empty texts would compare equal too, so the results must hold something for the loop
    // above to prove anything.
    EXPECT_FALSE(a.at("Resultados/Res_1.txt").empty());
    // Every worker had work: each writes intermediate records.
    for (int k = 1; k <= 4; ++k)
        EXPECT_GT(b.at("ResultadosIntermedios/ResIntermedios_" + std::to_string(k) + ".txt").size(),
                  orden == 1 ? kCabecera.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Ordenes, ScanRepartido,
                         ::testing::Values(Reparto{1, 0}, Reparto{1, 1}, Reparto{2, 0}, Reparto{2, 1}));

// The standard output after the loading messages: the start stamp, what the
// workers printed, and the end stamp after a line end.
void ComprobarSellos(const std::string& salida, const std::string& mensajes) {
    // A stamp has the form of ctime, 25 characters with its line end. A day below 10 is padded
    // with a blank, hence the class [ 0-9] for its first character.
    const std::regex sello("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n");
    // Two stamps take 50 characters. Checking the length first keeps the unsigned subtractions
    // below from wrapping. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_GE(salida.size(), 50u + mensajes.size());
    const std::string fin = salida.substr(salida.size() - 25);
    EXPECT_TRUE(std::regex_match(fin, sello)) << salida;
    // Cuts 26 characters: the end stamp and the line end before it.
    const std::string antes = salida.substr(0, salida.size() - 26);
    EXPECT_EQ(salida[salida.size() - 26], '\n');
    ASSERT_GE(antes.size(), 25u + mensajes.size());
    // Positions are counted back from the end, so the loading messages before the start stamp may
    // have any length.
    EXPECT_EQ(antes.substr(antes.size() - mensajes.size()), mensajes) << salida;
    const std::string inicio = antes.substr(antes.size() - mensajes.size() - 25, 25);
    EXPECT_TRUE(std::regex_match(inicio, sello)) << salida;
}

// One missing subdirectory and what it leads to. The entries of creados are path prefixes; the
// test adds the worker number and ".txt" for each expected worker.
struct Falta {
    int orden;
    const char* subdirectorio;
    const char* mensaje;
    std::vector<std::string> creados;  // files of worker 1 that exist afterwards
};

class ScanSubdirectorioAusente : public ::testing::TestWithParam<Falta> {};

TEST_P(ScanSubdirectorioAusente, CadaTrabajadorFallaYLaEjecucionTerminaConEstado1) {
    const Falta& f = GetParam();
    DirectorioTemporal dir;
    Preparar(dir.Ruta(), f.orden, 0, 2, 7);
    // Preparar has just created all the subdirectories, so this one is the sole cause of the
    // failure.
    std::filesystem::remove_all(dir / ("salida/" + std::string(f.subdirectorio)));
    const Ejecucion e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 1);
    // Order 0 is expected to run one worker although Preparar asked for two.
    const int trabajadores = f.orden == 0 ? 1 : 2;
    std::string mensajes;
    // The messages carry no line end, so two workers that both print "TRVX Error" give "TRVX
    // ErrorTRVX Error".
    for (int k = 0; k < trabajadores; ++k) mensajes += f.mensaje;
    ComprobarSellos(e.salidaEstandar, mensajes);
    const auto arbol = ArbolFicheros(dir / "salida");
    std::set<std::string> esperado;
    for (int k = 1; k <= trabajadores; ++k)
        for (const auto& c : f.creados) esperado.insert(c + std::to_string(k) + ".txt");
    std::set<std::string> obtenido;
    for (const auto& [ruta, texto] : arbol) {
        obtenido.insert(ruta);
        // Orders 0 and 1 put the header in the intermediate file as soon as it is open. Everything
        // else must be empty, which shows that a worker fails before it writes a record.
        const bool cabecera = f.orden <= 1 && ruta.rfind("ResultadosIntermedios/", 0) == 0;
        EXPECT_EQ(texto, cabecera ? kCabecera : "") << ruta;
    }
    EXPECT_EQ(obtenido, esperado);
}

const std::string R = "Resultados/Res_", I = "ResultadosIntermedios/ResIntermedios_",
                  OK = "FiltroOK/OKVarFiltroOK_", ER = "FiltroError/VarFiltroError_";

INSTANTIATE_TEST_SUITE_P(
    Mensajes, ScanSubdirectorioAusente,
    ::testing::Values(Falta{2, "FiltroOK", "TRVX Error ruta ok", {R, I}},
                      Falta{2, "FiltroError", "TRVX Error Ruta error", {R, I, OK}},
                      Falta{2, "ResultadosIntermedios", "TRVX Error Res intermedios", {R}},
                      Falta{2, "ResultadosIntermediosFiltro", "TRVX Error res inter filtro", {R, I, OK, ER}},
                      Falta{1, "ResultadosIntermediosFiltro", "TRVX Error Intermedio Filtro", {R, I, OK, ER}},
                      Falta{1, "FiltroOK", "TRVX Error", {R, I}},
                      Falta{0, "ResultadosIntermedios", "TRVX Error Intermedios", {R}},
                      Falta{0, "FiltroOK", "TRVX Error Filtro OK", {R, I}},
                      Falta{0, "FiltroError", "TRVX Error Filtro Error", {R, I, OK}},
                      Falta{0, "ResultadosIntermediosFiltro", "TRVX Error Res Intermedios", {R, I, OK, ER}},
                      Falta{3, "FiltroError", "TRVX Error", {R, I, OK}},
                      Falta{4, "Resultados", "Error al abrir pFich", {}}));

// Order 5 starts no scan yet ends with status 0: the two stamps follow each other with nothing
// printed between them, and no output file appears.
TEST(ScanDriver, OrdenSinEscaneoSoloImprimeLosSellos) {
    DirectorioTemporal dir;
    Preparar(dir.Ruta(), 5, 0, 3, 1);
    const Ejecucion e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 0);
    ComprobarSellos(e.salidaEstandar, "");
    EXPECT_TRUE(ArbolFicheros(dir / "salida").empty());
}

TEST(ScanDriver, FicheroDeEstudioCortoNoArrancaTrabajadores) {
    DirectorioTemporal dir;
    Preparar(dir.Ruta(), 1, 0, 2, 1);
    // One short row replaces a matrix of 11 variables by 35 individuals. The empty output tree
    // shows that the studies are checked before a worker opens its files.
    EscribirFichero(dir / "entrada/C2.txt", "123\n");
    const Ejecucion e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 1);
    EXPECT_TRUE(ArbolFicheros(dir / "salida").empty());
}

}  // namespace
