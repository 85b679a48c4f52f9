// additive.tsv: what the writer puts down is what the reader gives back,
// figure for figure as printed, reasons included; every fault of a
// hand-written text is named by its line; and two files of one run merge
// into the bytes that one run over both writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "permutaciones/FicheroAditivo.h"

namespace ap = trvx::apoyo;

namespace {

std::string Texto(int N, const std::vector<std::string>& filas) {
    std::string t = "# trvx additive 1\n# draws: " + std::to_string(N) +
                    "\n# seed: 3\n# input parameters 12 abc DatosEntrada.txt\n"
                    "variable_1\tvariable_2\tdraw\tT1_group1\tT1_group2\tT1_group3\tT2_group1\tT2_group2\tT2_group3\n";
    for (const auto& f : filas) t += f + "\n";
    return t;
}

// The rows of the pair (v1, v2) for N draws.
std::vector<std::string> Filas(int v1, int v2, int N) {
    // One row per draw, counted from 1. The third figure is nan in each row, so the texts that
    // must be accepted also show that the reader takes nan for a figure.
    std::vector<std::string> r;
    for (int b = 1; b <= N; ++b)
        r.push_back(std::to_string(v1) + "\t" + std::to_string(v2) + "\t" + std::to_string(b) +
                    "\t1.5\t2\tnan\t3.25\t" + std::to_string(b) + "\t0");
    return r;
}

// Gives the detail of the ErrorFatal, or an empty string when the text is read without one. An
// exception of another type is not caught here and fails the test.
std::string ErrorDe(const std::string& texto) {
    try {
        trvx::LeerAditivo(texto, "additive.tsv");
    } catch (const trvx::ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

trvx::FigurasAditivo Par(std::int32_t v1, std::int32_t v2, int N, double base) {
    trvx::FigurasAditivo p;
    p.v1 = v1;
    p.v2 = v2;
    // The figures lie column by column: figure c (from 0) of draw b (from 1) is maximos[c * N + b
    // - 1]. With N = 19, draw 2 takes the indices 1, 20, 39, 58, 77 and 96. The step just above 1
    // gives values with more digits than are printed, and every seventh value is a NaN, so that
    // gaps fall in different columns.
    for (int i = 0; i < 6 * N; ++i) p.maximos.push_back(i % 7 == 3 ? NAN : base + i * 1.0000001);
    return p;
}

trvx::FicheroAditivo Fichero(std::vector<trvx::FigurasAditivo> pares) {
    trvx::FicheroAditivo f;
    // Must equal the N given to Par, since each pair with figures holds 6 * sorteos of them. 19 is
    // also the fewest draws that the reader accepts.
    f.sorteos = 19;
    f.semilla = 8;
    f.entradas = {"parameters 12 abc DatosEntrada.txt", "study 40 1 in/F1.txt"};
    f.pares = std::move(pares);
    return f;
}

}  // namespace

TEST(FicheroAditivo, WhatIsWrittenIsReadBackAsPrinted) {
    ap::DirectorioTemporal dir;
    trvx::FigurasAditivo sin;
    sin.v1 = 4;
    sin.v2 = 2;
    sin.razon = "the main-effects fit of study 2 did not converge in 25 iterations";
    // The pairs ascend by v1 and then v2, as the reader demands. 4 x 2 shows that v1 may be the
    // larger of the two.
    const auto f = Fichero({Par(1, 7, 19, 0.5), sin, Par(4, 9, 19, 12.125)});
    EscribirAditivo(dir / "additive.tsv", f);
    const std::string texto = ap::LeerFichero(dir / "additive.tsv");
    // A pair with a reason takes a single NA row in place of its 19 rows of draws.
    EXPECT_NE(texto.find("\n4\t2\tNA\tthe main-effects fit of study 2 did not converge in 25 iterations\n"),
              std::string::npos);
    // Draw 2 of the first pair, with base 0.5: index 96 holds 96.5000096, which is printed as
    // 96.5.
    EXPECT_NE(texto.find("\n1\t7\t2\t1.5\t20.5\t39.5\t58.5\t77.5\t96.5\n"), std::string::npos) << texto;
    const auto g = trvx::LeerFicheroAditivo(dir / "additive.tsv");
    EXPECT_EQ(g.sorteos, 19);
    EXPECT_EQ(g.semilla, 8u);
    EXPECT_EQ(g.entradas, f.entradas);
    ASSERT_EQ(g.pares.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.pares[i].v1, f.pares[i].v1);
        EXPECT_EQ(g.pares[i].v2, f.pares[i].v2);
        EXPECT_EQ(g.pares[i].razon, f.pares[i].razon);
        // For the pair with a reason both sizes are 0, so its missing figures are checked too.
        ASSERT_EQ(g.pares[i].maximos.size(), f.pares[i].maximos.size());
        for (std::size_t j = 0; j < f.pares[i].maximos.size(); ++j) {
            const double a = f.pares[i].maximos[j], b = g.pares[i].maximos[j];
            // Printing rounds the figures, hence the relative tolerance. NaN equals nothing,
            // itself included, so it needs its own test.
            EXPECT_TRUE(std::isnan(a) ? std::isnan(b) : std::abs(a - b) <= 1e-5 * std::abs(a)) << i << " " << j;
        }
    }
    // The search returns a pointer to the element inside g.pares, not to a copy, so it is good
    // only while g lives and its vector is unchanged.
    EXPECT_EQ(trvx::BuscarAditivo(g, 4, 9), &g.pares[2]);
    // The order of the variables counts: 9 x 4 is not found although 4 x 9 is there.
    EXPECT_EQ(trvx::BuscarAditivo(g, 9, 4), nullptr);
    EXPECT_EQ(trvx::BuscarAditivo(g, 4, 2)->razon, sin.razon);
    // Written again, the same bytes.
    EscribirAditivo(dir / "again.tsv", g);
    EXPECT_EQ(ap::LeerFichero(dir / "again.tsv"), texto);
}

TEST(FicheroAditivo, TwoFilesMergeIntoWhatOneRunWrites) {
    ap::DirectorioTemporal dir;
    trvx::FigurasAditivo sin;
    sin.v1 = 3;
    sin.v2 = 5;
    sin.razon = "why";
    EscribirAditivo(dir / "uno.tsv", Fichero({Par(1, 2, 19, 1), Par(2, 8, 19, 2), Par(3, 5, 19, 3)}));
    // Both files hold 2 x 8, with bases 2 and 9. The expected file has base 2, so the first
    // argument wins a duplicate.
    EscribirAditivo(dir / "todo.tsv", trvx::UnirAditivo(Fichero({Par(1, 2, 19, 1), Par(2, 8, 19, 2)}),
                                                         Fichero({Par(2, 8, 19, 9), Par(3, 5, 19, 3)})));
    EXPECT_EQ(ap::LeerFichero(dir / "todo.tsv"), ap::LeerFichero(dir / "uno.tsv"));
    // The first argument wins even when it has only a reason and the second has figures. The pair
    // 1 x 9 comes from the second file yet goes ahead of 3 x 5, so the merge orders the pairs
    // rather than appending them.
    const auto u = trvx::UnirAditivo(Fichero({sin}), Fichero({Par(1, 9, 19, 0), Par(3, 5, 19, 0)}));
    ASSERT_EQ(u.pares.size(), 2u);
    EXPECT_EQ(u.pares[1].razon, "why");
}

TEST(FicheroAditivo, EveryFaultIsNamedByItsLine) {
    const auto dos = [] {
        auto f = Filas(1, 2, 19);
        const auto g = Filas(1, 3, 19);
        f.insert(f.end(), g.begin(), g.end());
        return f;
    }();
    struct Caso {
        std::string texto, error;
    };
    auto sinUna = Filas(1, 2, 19);
    sinUna.erase(sinUna.begin() + 4);
    auto desordenado = Filas(1, 3, 19);
    for (const auto& f : Filas(1, 2, 19)) desordenado.push_back(f);
    auto mitad = Filas(1, 2, 19);
    mitad.insert(mitad.begin() + 3, "1\t2\tNA\tlate");
    auto mal = Filas(1, 2, 19);
    // The x in place of the third figure is neither a number nor nan.
    mal[2] = "1\t2\t3\t1.5\t2\tx\t3.25\t3\t0";
    // An empty error marks a text that must be accepted, as in the last two cases. They guard
    // against a reader that refuses sound files.
    const Caso casos[] = {
        {"# trvx partners 1\n", "additive.tsv line 1: the first line is not \"# trvx additive 1\"; it is no additive file"},
        {Texto(18, {}), "additive.tsv line 2: 18 draws, fewer than the 19 the test needs; it is no additive file"},
        {Texto(19, sinUna), "additive.tsv line 10: the pair 1 x 2, draw 5 expected, \"1\t2\t6\t1.5\t2\tnan\t3.25\t6\t0\" "
                            "found; it is no additive file"},
        {Texto(19, desordenado), "additive.tsv line 25: the pair 1 x 2 after the pair 1 x 3; the pairs go in "
                                 "ascending order; it is no additive file"},
        {Texto(19, mitad), "additive.tsv line 9: the pair 1 x 2, draw 4 expected, \"1\t2\tNA\tlate\" found; it is no "
                           "additive file"},
        {Texto(19, mal), "additive.tsv line 8: \"1\t2\t3\t1.5\t2\tx\t3.25\t3\t0\" is no row "
                         "\"<variable_1><TAB><variable_2><TAB><draw><TAB><six figures>\" nor "
                         "\"<variable_1><TAB><variable_2><TAB>NA<TAB><reason>\"; it is no additive file"},
        {Texto(19, {"2\t2\tNA\tsame"}), "additive.tsv line 6: \"2\t2\tNA\tsame\" is no row "
                                        "\"<variable_1><TAB><variable_2><TAB><draw><TAB><six figures>\" nor "
                                        "\"<variable_1><TAB><variable_2><TAB>NA<TAB><reason>\"; it is no additive file"},
        {Texto(19, std::vector<std::string>(dos.begin(), dos.end() - 1)),
         "additive.tsv: the pair 1 x 3 lacks its row of draw 19 (the file ends at line 42)"},
        {Texto(19, dos), ""},
        {Texto(19, {"1\t2\tNA\tthe fit", "1\t3\tNA\tx"}), ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(ErrorDe(c.texto), c.error) << c.texto.substr(0, 200);
}
