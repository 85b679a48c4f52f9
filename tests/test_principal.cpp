// The program as a whole: start, echo, dispatch and the fatal conditions.
#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"

namespace {

using namespace trvx::apoyo;

// Each test gets a new fixture, with empty input and output directories but no parameters file. A
// test changes p first and then calls Escribir, since later changes to p do not reach the file.
struct Principal : ::testing::Test {
    DirectorioTemporal dir;
    Parametros p;
    void SetUp() override {
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        CrearDirectorio(p.rutaEntrada);
        CrearSubdirectoriosSalida(p.rutaSalida);
    }
    void Escribir(const std::string& texto) { EscribirFichero(dir / "DatosEntrada.txt", texto); }
};

TEST_F(Principal, MissingParametersFileFailsWithItsMessage) {
    const auto e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 1);
    EXPECT_EQ(e.salidaEstandar, "Cargando datos entrada\nError al abrir el fichero de datos de entrada");
    EXPECT_NE(e.errorEstandar.find("DatosEntrada.txt"), std::string::npos);
}

TEST_F(Principal, UnusedScanKindEchoesAndEndsWithoutReadingStudies) {
    p.tipoProceso = 2;
    p.numEstudios = 2;
    p.umbralMonogenico = "6.5";
    Escribir(TextoDatosEntrada(p));
    const auto e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 0) << e.errorEstandar;
    // The parameters are echoed in file order: the threshold 6.5 is the fourth value, the scan
    // kind the fifth and the study count the sixth. No study files were written, so status 0 also
    // shows that none was needed.
    EXPECT_EQ(e.salidaEstandar, "Cargando datos entrada\n10\n1\n0\n6.5\n2\n2\n10\n10\n10\n0.5\n3.84\n0\n1\n0\n");
}

TEST_F(Principal, LineEndsOfOtherSystemsAndExtraLines) {
    p.tipoProceso = 5;
    std::string texto = TextoDatosEntrada(p) + "extra\nlines\n";
    std::string crlf;
    // Only the line ends change, "10\n" becoming "10\r\n"; the echo expected below has no carriage
    // returns, so they must not stay in the values.
    for (char c : texto) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Escribir(crlf);
    const auto e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(e.salidaEstandar, "Cargando datos entrada\n10\n1\n0\n3.84\n5\n1\n10\n10\n10\n0.5\n3.84\n0\n1\n0\n");
}

// A parameter line longer than any buffer is one value: here an output
// directory of more than 300 characters, used by a post-hoc run.
TEST_F(Principal, LongLinesAreReadWhole) {
    // The path grows by repeating a short component, because a single name of 320 characters would
    // exceed the usual limit of 255 for one file name.
    std::string largo = dir.Ruta();
    while (largo.size() < 320) largo += "/directorio_de_salida_con_nombre_largo";
    CrearDirectorio(largo);
    EscribirEstudios(p.rutaEntrada, {{"12", "21"}}, {{"21", "12"}});
    EscribirFichero(dir / "lista.txt", "");
    p.numVariables = 2;
    p.nF = p.nC = p.nCF = 2;
    p.origen = 2;
    p.rutaSalida = largo;
    p.rutaPostHoc = dir / "lista.txt";
    Escribir(TextoDatosEntrada(p));
    const auto e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    EXPECT_TRUE(Existe(largo + "/PosHoc.txt"));
    EXPECT_TRUE(Existe(largo + "/VarResMismaDireccion.txt"));
}

TEST_F(Principal, InvalidSettingsAreRejectedNamingTheLine) {
    p.numProcesos = 0;
    Escribir(TextoDatosEntrada(p));
    const auto e = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(e.estado, 1);
    // No value follows the heading, so the settings are checked before the echo starts.
    EXPECT_EQ(e.salidaEstandar, "Cargando datos entrada\n");
    EXPECT_NE(e.errorEstandar.find("line 14"), std::string::npos) << e.errorEstandar;

    std::string corto = TextoDatosEntrada(p);
    // The search starts before the final line end and finds the previous one: "a\nb\n" is cut to
    // "a\n".
    corto.resize(corto.rfind('\n', corto.size() - 2) + 1);  // drop line 21
    Escribir(corto);
    const auto f = EjecutarTrvx(dir.Ruta());
    EXPECT_EQ(f.estado, 1);
    // The process count is still 0 in this text, yet the missing line must be the one named.
    EXPECT_NE(f.errorEstandar.find("line 21"), std::string::npos) << f.errorEstandar;
}

}  // namespace
