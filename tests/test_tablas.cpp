// Bit-plane genotype tables and the study-file loaders.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "datos/AlmacenGenotipos.h"
#include "datos/TablaGenotipos.h"

namespace {

using trvx::TablaGenotipos;

// Reads a variable back as one digit per individual, for comparison with the input line. Variables
// and individuals are numbered from 1.
std::string Codigos(const TablaGenotipos& t, int v) {
    std::string s;
    for (std::int64_t j = 1; j <= t.NumIndividuos(); ++j) s += static_cast<char>('0' + t.Codigo(v, j));
    return s;
}

TEST(TablaGenotipos, LineToCodes) {
    struct {
        const char* linea;
        int n;
        const char* codigos;  // 4 stands for a code in no plane
    } casos[] = {
        {"12", 5, "12000"},           // padded with missing
        {"1230321", 5, "12303"},      // extra characters ignored
        {"1 2a3", 5, "10203"},        // blanks and letters are missing
        {"123\r", 5, "12300"},        // a carriage return reads as missing
        {"0123456789", 10, "0123444444"},  // 4..9 are in no plane
        {"", 3, "000"},
    };
    for (const auto& c : casos) {
        // Two variables, of which the second is filled and read, so the variable number has to be
        // honoured.
        TablaGenotipos t(2, c.n);
        t.RellenarVariable(2, c.linea);
        EXPECT_EQ(Codigos(t, 2), c.codigos) << c.linea;
    }
}

TEST(TablaGenotipos, PlanesArePaddedWithZeroBits) {
    // Sizes on both sides of the 64-bit word boundary: 64 fills one word exactly, 65 needs a
    // second one, and 130 needs three, which makes 4 * 3 * 8 = 96 bytes.
    for (int n : {1, 63, 64, 65, 130}) {
        TablaGenotipos t(1, n);
        // The line is ten characters longer than the table, so a loader that did not stop at n
        // would set bits in the padding.
        t.RellenarVariable(1, std::string(static_cast<std::size_t>(n) + 10, '1'));
        int total = 0;
        // Whole words are counted, padding included. For n = 65 that is 128 bits, and the sum is
        // 65 only if the other 63 are zero.
        for (std::size_t w = 0; w < t.Palabras(); ++w) total += std::popcount(t.Plano(1, 1)[w]);
        EXPECT_EQ(total, n);
        // Memory: four planes of ceil(n/64) words per variable.
        EXPECT_EQ(t.Bytes(), 4 * ((static_cast<std::size_t>(n) + 63) / 64) * 8);
    }
}

struct Carga : ::testing::Test {
    trvx::apoyo::DirectorioTemporal dir;
    trvx::Configuracion cfg;
    void SetUp() override { cfg.strRutaEntrada = dir.Ruta() + "/"; }
    // Runs f and returns what it printed. If f throws, the capture is still ended, because
    // googletest allows one stdout capture at a time; the text is kept in salidaFallo and the
    // exception goes on to the test.
    std::string Capturar(const std::function<void()>& f) {
        // Text already buffered is flushed first, or it would turn up in the captured output.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        try {
            f();
        } catch (...) {
            std::fflush(stdout);
            salidaFallo = testing::internal::GetCapturedStdout();
            throw;
        }
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    std::string salidaFallo;
};

TEST_F(Carga, MessagesAndFilesOfTwoStudies) {
    trvx::apoyo::EscribirEstudios(dir.Ruta(), {{"11", "22"}, {"33", "11"}}, {{"12", "21"}, {"00", "33"}},
                                  {{"31", "13"}, {"32", "23"}});
    trvx::AlmacenGenotipos a;
    // The sizes are variables, studies, and individuals in F, C and CF; the last argument asks for
    // the CF tables. 0 means success.
    ASSERT_EQ(trvx::resizeArrays(a, 2, 2, 2, 2, 2, true), 0);
    const std::string out = Capturar([&] {
        trvx::RellenarDatosFicherosF(a, cfg, 2, 2);
        trvx::RellenarDatosFicherosC(a, cfg, 2, 2);
        trvx::RellenarDatosFicherosCF(a, cfg, 2, 2);
    });
    // F and C print a general line before their studies, CF does not.
    EXPECT_EQ(out,
              "Almacenando F\nAlmacenando F1\nAlmacenando F2\nAlmacenando C\nAlmacenando C1\n"
              "Almacenando C2\nAlmacenando CF1\nAlmacenando CF2\n");
    // Tables are indexed from 0 and variables from 1: pF[1] is study 2, whose first line is "33".
    EXPECT_EQ(Codigos(a.pF[1], 1), "33");
    EXPECT_EQ(Codigos(a.pC[1], 1), "00");
    EXPECT_EQ(Codigos(a.pCF[0], 2), "13");
}

TEST_F(Carga, OneVariableLoadsItsLineAndExtraLinesAreIgnored) {
    trvx::apoyo::EscribirFichero(dir / "F1.txt", "123\n999\n111");
    trvx::AlmacenGenotipos a;
    ASSERT_EQ(trvx::resizeArrays(a, 1, 1, 3, 3, 0, false), 0);
    // The returned text is dropped; capturing just keeps the loader's messages out of the test
    // output.
    Capturar([&] { trvx::RellenarDatosFicherosF(a, cfg, 1, 1); });
    EXPECT_EQ(Codigos(a.pF[0], 1), "123");
    EXPECT_TRUE(a.pCF.empty());
}

TEST_F(Carga, LastLineWithoutLineEndAndLongLinesAreWhole) {
    std::string larga(5000, '2');
    // The differing last character shows that the line arrived whole. Were it split, variable 2
    // would receive the remaining 2s instead of its own 1.
    larga[4999] = '3';
    trvx::apoyo::EscribirFichero(dir / "F1.txt", larga + "\n1");
    trvx::AlmacenGenotipos a;
    ASSERT_EQ(trvx::resizeArrays(a, 2, 1, 5000, 1, 0, false), 0);
    Capturar([&] { trvx::RellenarDatosFicherosF(a, cfg, 2, 1); });
    EXPECT_EQ(a.pF[0].Codigo(1, 5000), 3);
    EXPECT_EQ(a.pF[0].Codigo(2, 1), 1);
    // The second line has one character, so individual 2 reads as missing.
    EXPECT_EQ(a.pF[0].Codigo(2, 2), 0);
}

TEST_F(Carga, MissingOrShortStudyFileEndsTheRunNamingTheFile) {
    // F has one study where two will be requested, and C1.txt has one line where two variables
    // will be.
    trvx::apoyo::EscribirEstudios(dir.Ruta(), {{"11", "22"}}, {{"12"}});
    trvx::AlmacenGenotipos a;
    ASSERT_EQ(trvx::resizeArrays(a, 2, 2, 2, 2, 0, false), 0);
    try {
        Capturar([&] { trvx::RellenarDatosFicherosF(a, cfg, 2, 2); });
        ADD_FAILURE() << "missing F2.txt accepted";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_NE(std::string(e.detalle()).find("F2.txt"), std::string::npos);
        // The message for F2 is printed before the failure, so it belongs to the output that
        // Capturar saved.
        EXPECT_EQ(salidaFallo, "Almacenando F\nAlmacenando F1\nAlmacenando F2\n");
    }
    try {
        Capturar([&] { trvx::RellenarDatosFicherosC(a, cfg, 2, 1); });
        ADD_FAILURE() << "C1.txt with one line accepted for two variables";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_NE(std::string(e.detalle()).find("C1.txt"), std::string::npos);
    }
}

TEST(ResizeArrays, StudiesBeyondTenGetTables) {
    trvx::AlmacenGenotipos a;
    // Different sizes for F and C, 400 and 500, reveal a mix-up between them; pC[11] below is the
    // twelfth study.
    ASSERT_EQ(trvx::resizeArrays(a, 3, 12, 400, 500, 0, false), 0);
    EXPECT_EQ(a.pF.size(), 12u);
    EXPECT_EQ(a.pC[11].NumIndividuos(), 500);
    EXPECT_TRUE(a.pCF.empty());
}

}  // namespace
