// The run parameters file: conversions, layout and the checks made before
// anything is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/ParametrosEntrada.h"

namespace {

using trvx::ConvertirEntero;
using trvx::ConvertirReal;

// Checks how the lines of the parameters file become typed fields, using a list of 21 valid lines
// that tests copy and alter. Since fields are found by position, the order of these lines is the
// layout under test, and a moved line breaks the expectations below. The tests cover number
// conversion, field positions, the echoed text and the errors raised for bad or missing lines.
// They work on strings in memory and start no program.
std::vector<std::string> LineasBase() {
    return {"10", "1", "0", "0", "0", "2", "30", "32", "20", "0.5", "3.84", "1", "0", "4", "0",
            "/datos/", "/res/", "6.5", "x", "256", "/lista.txt"};
}

TEST(ParametrosEntrada, Conversions) {
    struct {
        const char* texto;
        int entero;
        double real;
    } casos[] = {
        {"", 0, 0},         {"  42", 42, 42},     {"-7", -7, -7},   {"+3", 3, 3},
        {"12abc", 12, 12},  {"abc", 0, 0},        {"3.9", 3, 3.9},  {"1e2", 1, 100},
        {"\t5", 5, 5},      {"0.5", 0, 0.5},      {" -0.25", 0, -0.25},
    };
    for (const auto& c : casos) {
        // Both conversions read the number at the start and drop what follows, with 0 when there
        // is none. They part on "1e2": the integer stops at the e and gives 1, the real takes the
        // exponent and gives 100.
        EXPECT_EQ(ConvertirEntero(c.texto), c.entero) << c.texto;
        EXPECT_EQ(ConvertirReal(c.texto), c.real) << c.texto;
    }
}

TEST(ParametrosEntrada, FieldsByPosition) {
    const auto p = trvx::InterpretarParametros(LineasBase());
    EXPECT_EQ(p.lngNumVariables, 10);
    EXPECT_EQ(p.intOrdenCombinacion, 1);
    EXPECT_EQ(p.intNumEstudios, 2);
    EXPECT_EQ(p.lngNumIndividuosF, 30);
    EXPECT_EQ(p.lngNumIndividuosC, 32);
    EXPECT_EQ(p.lngNumIndividuosCF, 20);
    EXPECT_EQ(p.dblCorreccion, 0.5);
    EXPECT_EQ(p.dblUmbralZ2, 3.84);
    EXPECT_EQ(p.intDatosIntermedios, 1);
    EXPECT_EQ(p.NumProcesos, 4);
    EXPECT_EQ(p.strRutaEntrada, "/datos/");
    EXPECT_EQ(p.strRutaSalida, "/res/");
    EXPECT_EQ(p.dblUmbralZ2Monogenico, 6.5);
    EXPECT_EQ(p.intNumModelos, 256);
    EXPECT_EQ(p.strRutaPostHoc, "/lista.txt");
    auto mas = LineasBase();
    mas.push_back("99");
    mas.push_back("garbage");
    const auto q = trvx::InterpretarParametros(mas);
    EXPECT_EQ(q.strRutaPostHoc, "/lista.txt");
    EXPECT_EQ(q.intNumModelos, 256);
}

TEST(ParametrosEntrada, EchoOfFourteenValues) {
    const auto p = trvx::InterpretarParametros(LineasBase());
    EXPECT_EQ(trvx::EcoParametros(p), "10\n1\n0\n6.5\n0\n2\n30\n32\n20\n0.5\n3.84\n1\n4\n0\n");
}

TEST(ParametrosEntrada, RejectedBeforeAnythingIsLoaded) {
    struct {
        int linea;
        const char* valor;
        const char* nombra;
    } casos[] = {
        {14, "0", "line 14"}, {14, "-2", "line 14"}, {6, "0", "line 6"}, {7, "-1", "line 7"},
        {8, "-5", "line 8"},  {9, "-1", "line 9"},   {1, "-3", "line 1"},
    };
    for (const auto& c : casos) {
        auto l = LineasBase();
        l[static_cast<std::size_t>(c.linea - 1)] = c.valor;
        try {
            trvx::InterpretarParametros(l);
            ADD_FAILURE() << "line " << c.linea << " = " << c.valor << " was accepted";
        } catch (const trvx::ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(c.nombra), std::string::npos) << e.detalle();
        }
    }
    auto corto = LineasBase();
    corto.resize(20);
    try {
        trvx::InterpretarParametros(corto);
        ADD_FAILURE() << "20 lines accepted";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_NE(std::string(e.detalle()).find("line 21"), std::string::npos) << e.detalle();
    }
}

}  // namespace
