// The report's significance columns and the rows its options leave out:
// p_joint and p_bonferroni against their definitions, the direction of a row
// against the signs of its studies' Z, `--gap` at its boundary and
// `--direction same`, each with `--top`.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "informe/cifras/Significacion.h"
#include "informe_apoyo.h"
#include "informe_corrida.h"

using namespace informe_apoyo;
using namespace informe_corrida;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Significacion, JointPIsTheChiSquareTailToThePowerOfTheStudiesAndBonferroniStopsAtOne) {
    struct Caso {
        double minZ2;
        int S;
    };
    for (const Caso c : {Caso{10.83, 2}, Caso{0, 2}, Caso{3.84, 1}, Caso{25, 3}, Caso{21.05, 2}, Caso{1e4, 2}}) {
        SCOPED_TRACE(std::to_string(c.minZ2) + " in " + std::to_string(c.S));
        const double p = std::erfc(std::sqrt(c.minZ2 / 2));
        const double conjunto = trvx::ValorPConjunto(c.minZ2, c.S);
        EXPECT_NEAR(conjunto, std::pow(p, c.S), 1e-13 * std::pow(p, c.S));
        EXPECT_EQ(trvx::ValorPBonferroni(conjunto, 7020), std::min(1.0, conjunto * 7020));
    }
    // 21.05 in two studies over 4.5e10 groups: what chance alone gives.
    EXPECT_NEAR(trvx::ValorPBonferroni(trvx::ValorPConjunto(21.05, 2), 4.5e10), 0.9, 0.05);
    EXPECT_EQ(trvx::ValorPConjunto(1e4, 2), 0.0) << "far beyond any double: 0, not NaN";
    EXPECT_TRUE(std::isnan(trvx::ValorPConjunto(kNaN, 2)));
    EXPECT_TRUE(std::isnan(trvx::ValorPBonferroni(kNaN, 7020))) << "a NaN is no p-value of 1";
    EXPECT_EQ(trvx::ValorPBonferroni(0.5, 7020), 1.0);
}

TEST(Significacion, DirectionIsSameOnlyWhenEveryStudysZHasOneSign) {
    const double inf = INFINITY;
    struct Caso {
        std::vector<double> z;
        bool misma;
    };
    const Caso casos[] = {
        {{2.1, 3.4}, true},     {{-2.1, -0.01}, true},
        {{2.1, -3.4}, false},   {{-2.1, 3.4}, false},
        {{0.0, 3.0}, false},    {{-0.0, -3.0}, false},
        {{kNaN, 3.0}, false},   {{3.0, -kNaN}, false},
        {{inf, 1.0}, true},     {{-inf, 1.0}, false},
        {{4.0}, true},          {{-4.0}, true},
        {{0.0}, false},         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true},
        {{1, 2, 3, -4}, false},
    };
    for (const Caso& c : casos) {
        std::string nombre;
        for (double z : c.z) nombre += std::to_string(z) + " ";
        SCOPED_TRACE(nombre);
        EXPECT_EQ(trvx::MismaDireccion(c.z), c.misma);
    }
}

// ---- --gap and --direction, end to end -------------------------------------

// Variables on two chromosomes at chosen positions; variable 8 is not
// described, so it has no position.
std::string VariablesCercanas() {
    return "variable\tid\tchr\tpos\tallele1\tallele2\n"
           "1\trs1\t1\t100000\tA\tG\n"
           "2\trs2\t1\t150000\tA\tG\n"
           "3\trs3\t1\t149999\tA\tG\n"
           "4\trs4\t1\t150001\tA\tG\n"
           "5\trs5\t2\t100000\tA\tG\n"
           "6\trs6\t2\t100000\tA\tG\n"
           "7\trs7\t2\t130000\tA\tG\n";
}

std::vector<std::string> Parejas(const Informe& inf) {
    std::vector<std::string> r;
    for (const auto& f : inf.filas) r.push_back(f.at("id_1") + "-" + f.at("id_2"));
    std::sort(r.begin(), r.end());
    return r;
}

std::string LineaQueEmpieza(const Informe& inf, const std::string& inicio) {
    for (const std::string& l : inf.comentarios)
        if (l.rfind(inicio, 0) == 0) return l;
    return "";
}

TEST(InformeFiltros, GapLeavesOutPairsCloserThanItOnOneChromosomeAndKeepsThoseExactlyThatFar) {
    Corrida run({"pairs", 1, 0, 0, "0", 1, 0});
    ap::EscribirFichero(run.dir / "salida/Resultados/Res_1.txt",
                        "1 1 2 1\n1 1 3 1\n2 2 3 1\n1 1 4 3\n1 1 5 2\n5 1 6 1\n7 1 8 2\n6 3 7 1\n");
    ap::EscribirFichero(run.dir / "variables.tsv", VariablesCercanas());
    struct Caso {
        const char* gap;
        std::vector<std::string> quedan;
        const char* linea;
    };
    // Distances: 1-2 50 kb, 1-3 49.999 kb, 2-3 1 bp, 1-4 50.001 kb, 5-6 0,
    // 6-7 30 kb; 1-5 on two chromosomes; 8 has no position.
    const Caso casos[] = {
        {"50",
         {"rs1-rs2", "rs1-rs4", "rs1-rs5", "rs7-8"},
         "--gap 50 kb: 4 rows left out, with two variables on one chromosome less than 50 kb apart"},
        {"30", {"rs1-rs2", "rs1-rs3", "rs1-rs4", "rs1-rs5", "rs6-rs7", "rs7-8"}, "--gap 30 kb: 2 rows left out"},
        {"0.001",
         {"rs1-rs2", "rs1-rs3", "rs1-rs4", "rs1-rs5", "rs2-rs3", "rs6-rs7", "rs7-8"},
         "--gap 0.001 kb: 1 row left out"},
        {"0",
         {"rs1-rs2", "rs1-rs3", "rs1-rs4", "rs1-rs5", "rs2-rs3", "rs5-rs6", "rs6-rs7", "rs7-8"},
         "--gap 0 kb: 0 rows left out"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("--gap ") + c.gap);
        const auto e = run.Informar({"--gap", c.gap});
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const Informe inf = LeerInforme(run.dir / "report.tsv");
        auto quedan = c.quedan;
        std::sort(quedan.begin(), quedan.end());
        EXPECT_EQ(Parejas(inf), quedan);
        EXPECT_EQ(LineaQueEmpieza(inf, "--gap").rfind(c.linea, 0), 0u) << LineaQueEmpieza(inf, "--gap");
        // Every row was read: the count of result groups is all of them.
        EXPECT_NE(inf.comentarios.back().find("8 result groups"), std::string::npos) << inf.comentarios.back();
    }
    // Without the option the report says nothing of a gap.
    ASSERT_EQ(run.Informar().estado, 0);
    EXPECT_EQ(LineaQueEmpieza(LeerInforme(run.dir / "report.tsv"), "--gap"), "");
    // When the gap leaves out every row, the picture says so rather than
    // that no test reached the threshold.
    ap::EscribirFichero(run.dir / "salida/Resultados/Res_1.txt", "1 1 3 1\n2 2 3 1\n");
    ASSERT_EQ(run.Informar({"--gap", "50"}).estado, 0);
    EXPECT_TRUE(LeerInforme(run.dir / "report.tsv").filas.empty());
    ComprobarImagen(run.dir / "report.svg", "the options left out every row (2 rows)");
}

// The filters act before the ranking keeps its N strongest: `--top N` with a
// filter is the first N rows of the filtered report, never fewer when more
// rows pass.
TEST(InformeFiltros, TopKeepsTheStrongestOfTheRowsTheFiltersKeep) {
    Corrida run({"pairs", 1, 0, 0, "1.0", 2, 0});
    run.Escanear();
    ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
    ASSERT_EQ(run.Informar().estado, 0);
    const Informe todo = LeerInforme(run.dir / "report.tsv");
    std::vector<std::map<std::string, std::string>> mismas;
    for (const auto& f : todo.filas)
        if (f.at("direction") == "same") mismas.push_back(f);
    ASSERT_GE(mismas.size(), 4u);
    ASSERT_LT(mismas.size(), todo.filas.size()) << "the fixture must give rows of both directions";

    const auto e = run.Informar({"--direction", "same"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const Informe misma = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(misma.filas.size(), mismas.size());
    for (std::size_t i = 0; i < mismas.size(); ++i) {
        auto esperada = mismas[i];
        esperada["rank"] = std::to_string(i + 1);
        EXPECT_EQ(misma.filas[i], esperada);
    }
    EXPECT_EQ(LineaQueEmpieza(misma, "--direction same: "),
              "--direction same: " + std::to_string(todo.filas.size() - mismas.size()) +
                  " rows left out, whose effects do not point the same way in every study");

    ASSERT_EQ(run.Informar({"--direction", "same", "--top", "3"}).estado, 0);
    const Informe top = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(top.filas.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(top.filas[i], misma.filas[i]);

    // The gap in kilobases over positions 1000 v + 7: 2.5 kb leaves out the
    // pairs of one chromosome less than three variables apart.
    ASSERT_EQ(run.Informar({"--gap", "2.5", "--top", "2"}).estado, 0);
    const Informe lejos = LeerInforme(run.dir / "report.tsv");
    std::vector<std::map<std::string, std::string>> esperadas;
    for (const auto& f : todo.filas) {
        const int a = std::stoi(f.at("id_1").substr(2)), b = std::stoi(f.at("id_2").substr(2));
        if (f.at("chr_1") == f.at("chr_2") && std::abs(a - b) < 3) continue;
        if (esperadas.size() < 2) esperadas.push_back(f);
    }
    ASSERT_EQ(lejos.filas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        esperadas[i]["rank"] = std::to_string(i + 1);
        EXPECT_EQ(lejos.filas[i], esperadas[i]);
    }
}

// Circles without a fill: the hollow marks (and the legend's sample).
std::size_t Huecos(const std::string& svg) {
    std::size_t n = 0;
    for (const std::string& l : Lineas(svg))
        n += l.rfind("<circle", 0) == 0 && l.find("fill=\"none\"") != std::string::npos;
    return n;
}

// Opposite rows are hollow in the picture, and the legend says so.
TEST(InformeFiltros, OppositeRowsAreDrawnHollow) {
    Corrida run({"pairs", 1, 0, 0, "1.0", 2, 0});
    run.Escanear();
    ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
    ASSERT_EQ(run.Informar().estado, 0);
    const std::string svg = ap::LeerFichero(run.dir / "report.svg");
    EXPECT_GE(Huecos(svg), 2u) << "no hollow mark beside the legend's";
    ComprobarImagen(run.dir / "report.svg", "opposite directions in the studies (hollow)");
    // With only the rows of one direction, no mark is hollow and the legend
    // has no such line.
    ASSERT_EQ(run.Informar({"--direction", "same"}).estado, 0);
    const std::string misma = ap::LeerFichero(run.dir / "report.svg");
    EXPECT_EQ(misma.find("(hollow)"), std::string::npos);
    EXPECT_EQ(Huecos(misma), 0u);
}

}  // namespace
