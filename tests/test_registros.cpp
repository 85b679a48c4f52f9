// Result and intermediate record formats, and the output file's error checks.
#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "escaneo/Registros.h"
#include "estadistica/TestZ.h"
#include "salida/FicheroSalida.h"

namespace {

using trvx::FicheroSalida;
using trvx::FicherosTrabajador;

// Checks the exact text of result and intermediate records, and how FicheroSalida reports failures
// to open or write. The fixture opens five outputs in a temporary directory and hands their
// addresses to the record functions through f, so f is valid only as long as the fixture. A test
// writes its records first and then compares the file through Leer, which closes the output, so
// nothing more may be written to that file afterwards.
struct Registros : ::testing::Test {
    trvx::apoyo::DirectorioTemporal dir;
    FicheroSalida res, inter, interFiltro, ok, error;
    FicherosTrabajador f;
    void SetUp() override {
        ASSERT_TRUE(res.Abrir(dir / "res"));
        ASSERT_TRUE(inter.Abrir(dir / "inter"));
        ASSERT_TRUE(interFiltro.Abrir(dir / "interFiltro"));
        ASSERT_TRUE(ok.Abrir(dir / "ok"));
        ASSERT_TRUE(error.Abrir(dir / "error"));
        // Filled by position: swapping two entries would send records to the wrong file without a
        // compile error.
        f = {&res, &inter, &interFiltro, &ok, &error};
    }
    std::string Leer(FicheroSalida& fs, const char* nombre) {
        // Closing first writes out what is still buffered; otherwise the text read could lack its
        // last records.
        fs.Cerrar();
        return trvx::apoyo::LeerFichero(dir / nombre);
    }
};

// Destination -1 goes to res and 1 to error, while 0 and 5 both end up in ok. Each variable is
// followed by its group, so {2, 5, 7} with {1, 3, 2} gives "2 1 5 3 7 2".
TEST_F(Registros, HardResultGoesWhereTheDestinationSays) {
    trvx::GuardaDatosHard<1>({7}, {3}, -1, f);
    trvx::GuardaDatosHard<1>({7}, {3}, 1, f);
    trvx::GuardaDatosHard<1>({7}, {3}, 0, f);
    trvx::GuardaDatosHard<1>({7}, {3}, 5, f);
    trvx::GuardaDatosHard<3>({2, 5, 7}, {1, 3, 2}, -1, f);
    EXPECT_EQ(Leer(res, "res"), "7 3\n2 1 5 3 7 2\n");
    EXPECT_EQ(Leer(error, "error"), "7 3\n");
    EXPECT_EQ(Leer(ok, "ok"), "7 3\n7 3\n");
}

// A worker that writes more than a million result lines keeps one record per
// line: no line around the old record limit loses its line end.
TEST_F(Registros, ResultFileStaysOneRecordPerLinePastAMillionRecords) {
    constexpr int kRegistros = 1000002;
    for (int i = 1; i <= kRegistros; ++i) trvx::GuardaDatosHard<2>({i, i + 1}, {1, 3}, -1, f);
    const std::string t = Leer(res, "res");
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), kRegistros);
    // Starts and ends with a newline, so it matches only if the three records around the millionth
    // are whole lines.
    EXPECT_NE(t.find("\n999999 1 1000000 3\n1000000 1 1000001 3\n1000001 1 1000002 3\n"), std::string::npos);
}

TEST_F(Registros, FuzzyResultWritesEveryGroupFirstVariableSlowest) {
    trvx::GuardaDatosFuzzyLogic<2>({4, 9}, -1, f);
    EXPECT_EQ(Leer(res, "res"),
              "4 1 9 1\n4 1 9 2\n4 1 9 3\n4 2 9 1\n4 2 9 2\n4 2 9 3\n4 3 9 1\n4 3 9 2\n4 3 9 3\n");
    trvx::GuardaDatosFuzzyLogic<3>({1, 2, 3}, 1, f);
    const std::string t = Leer(error, "error");
    // Three groups for each of three variables give 3 * 3 * 3 = 27 lines of 12 characters, newline
    // included, which is the length the two substr calls rely on.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 27);
    EXPECT_EQ(t.substr(0, 12), "1 1 2 1 3 1\n");
    EXPECT_EQ(t.substr(t.size() - 12), "1 3 2 3 3 3\n");
}

trvx::ConteosTest Conteos(double A, double NulF, double C, double NulC, double T1, double T2, double k) {
    trvx::ConteosTest t{A, NulF, C, NulC, 0, 0, T1, T2, k};
    // AplicarTestZ takes the totals first and the null counts last, unlike the order of this
    // helper's parameters; all are doubles, so a mix-up would compile.
    t.Z = trvx::AplicarTestZ(T1, T2, A, C, k, NulF, NulC);
    t.Z2 = t.Z * t.Z;
    return t;
}

TEST_F(Registros, IntermediateLineOfEveryOrder) {
    const auto t = Conteos(10, 0, 5, 2, 30, 32, 0);
    // Nulls are left out of the totals: 30 - 0 - 10 = 20 and 32 - 2 - 5 = 25, so OR = (10/20) /
    // (5/25) = 2.5. Z agrees with ln 2.5 / sqrt(1/10 + 1/20 + 1/5 + 1/25) = 0.9163 / 0.6245, and
    // Z2 is its square.
    const std::string numeros = "10   0      5   2   2.5   1.46724   2.15279\n";
    trvx::ImprimeResultadosIntermedios<1>({12}, {2}, t, 3, 0, f);
    trvx::ImprimeResultadosIntermedios<2>({4, 9}, {1, 3}, t, 1, 0, f);
    trvx::ImprimeResultadosIntermedios<3>({1, 2, 3}, {1, 2, 3}, t, 1, 0, f);
    trvx::ImprimeResultadosIntermedios<4>({1, 2, 3, 4}, {3, 3, 3, 3}, t, 2, 0, f);
    // The last argument picks the file: 1 sends this line to interFiltro, where the 0 of the calls
    // above means inter.
    trvx::ImprimeResultadosIntermedios<5>({1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, t, 10, 1, f);
    EXPECT_EQ(Leer(inter, "inter"),
              "12 (G3)      (12 2) " + numeros +
              "4_9    (G1)      (4 1 9 3)   " + numeros +
              "1_2_3 (G1)      (1 1 2 2 3 3)   " + numeros +
              "1_2_3_4 (G2)      (1 3 2 3 3 3 4 3) " + numeros);
    EXPECT_EQ(Leer(interFiltro, "interFiltro"), "1_2_3_4_5 (G10)      (1 1 2 1 3 1 4 1 5 1) " + numeros);
}

TEST_F(Registros, IntermediateLineWithNaN) {
    // With A = 0 the odds ratio is 0 and Z is not a number; the line must still be written, with
    // both Z columns as text.
    const auto t = Conteos(0, 0, 3, 0, 100, 100, 0);
    trvx::ImprimeResultadosIntermedios<1>({1}, {1}, t, 1, 0, f);
    EXPECT_EQ(Leer(inter, "inter"), "1 (G1)      (1 1) 0   0      3   0   0   -nan   -nan\n");
}

TEST_F(Registros, Header) {
    trvx::ImprimeCabeceraFichero(inter);
    EXPECT_EQ(Leer(inter, "inter"),
              "Variable   Grupo    Estrato    A  NulF  C  NulC     OR       Z        Z2\n" + std::string(72, '_') +
                  "\n");
}

TEST(FicheroSalida, WriteErrorsAreDetected) {
    FicheroSalida f;
    // This Linux device opens normally but fails each write for lack of space. The short line fits
    // in the buffer, so the error can surface only in Cerrar.
    ASSERT_TRUE(f.Abrir("/dev/full"));
    f.Texto("a line that cannot be stored\n");
    EXPECT_THROW(f.Cerrar(), trvx::ErrorFatal);
    FicheroSalida g;
    ASSERT_TRUE(g.Abrir("/dev/full"));
    try {
        // Three million bytes force a write inside Texto, so the error must come before any
        // Cerrar.
        for (int i = 0; i < 300000; ++i) g.Texto("0123456789");  // more than the buffer holds
        ADD_FAILURE() << "no error while writing";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_NE(std::string(e.detalle()).find("/dev/full"), std::string::npos);
    }
}

TEST(FicheroSalida, OpenFailureGivesTheReason) {
    FicheroSalida f;
    // A failed open is reported by the return value, not by an exception, with the cause kept for
    // Razon.
    EXPECT_FALSE(f.Abrir("/nonexistent-dir/x.txt"));
    EXPECT_FALSE(f.Razon().empty());
}

}  // namespace
