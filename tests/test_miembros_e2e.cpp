// The partner test on scans of triples, end to end, on sets drawn with a
// planted single-variable effect, a planted pair interaction or a planted
// three-way effect: the figures a geneticist reads (the hub's rows
// explained by it, the pair's rows by the pair, the three-way row beyond
// every pair, few pairs called more than they are), the columns, the
// variables' p_given and the verdict's names; partners.tsv of a triple scan
// the same from one processor and from all, reused, and a pair scan's file
// never read as its own.
//
// The plans' strength was measured over 20 seeds each before the
// thresholds were set (N = 19, 16 variables, 300 cases and 300 controls in
// each of 2 studies): the single effect (odds 6 for rs7's homozygote) had
// both members holding rs7 above 0.05 in 1575 of its 1602 significant rows
// (at least 34 of 37 in every set); the pair interaction (odds 8) had the
// pair's member above 0.05 in 405 of 412 rows, and its strongest row's at
// most 0.05 in 1 set of 20; the three-way effect (odds 5) had its row at
// beyond 0.05 in 19 sets, and no significant row in the 20th.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "companeros_apoyo.h"
#include "control/ErrorFatal.h"
#include "informe_apoyo.h"
#include "miembros_apoyo.h"
#include "permutaciones/FicheroCompaneros.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;
using namespace miembros_apoyo;

namespace {

constexpr int K = 3;

// The rows with partner figures of the report, run with `args`.
std::vector<Fila> ConFiguras(const ConjuntoCompaneros& c, const std::vector<std::string>& args = {"--partners", "19"}) {
    const auto e = c.Informar(args);
    EXPECT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    std::vector<Fila> r;
    for (const auto& f : LeerInforme(c.dir / "report.tsv").filas)
        if (f.at("beyond") != "NA") r.push_back(f);
    return r;
}

std::string Verdicto(const std::string& html) {
    const std::size_t ini = html.find("id=\"verdict-text\">");
    if (ini == std::string::npos) return "";
    return html.substr(ini + 18, html.find("</p>", ini) - ini - 18);
}

}  // namespace

TEST(MiembrosE2E, ASingleEffectExplainsItsTriplesAndIsNamedWithItsRows) {
    std::size_t con = 0, explicadas = 0;
    for (unsigned s = 1; s <= 5; ++s) {
        const ConjuntoCompaneros c(Solo(s));
        std::size_t conAqui = 0, explicadasAqui = 0;
        const std::vector<Fila> filas = ConFiguras(c);
        for (const Fila& f : filas) {
            double mayor = 0;
            for (int k = 1; k <= K; ++k) mayor = std::max(mayor, PDado(f, k));
            EXPECT_EQ(Numero(f.at("beyond")), mayor) << f.at("rank");
            if (!Tiene(f, K, Id(7))) continue;
            ++conAqui;
            explicadasAqui += MenorCon(f, K, {Id(7)}) > 0.05;
        }
        con += conAqui;
        explicadas += explicadasAqui;
        if (s > 1) continue;
        // The first set read whole: the columns, the variable's own figure, the verdict.
        const Informe inf = LeerInforme(c.dir / "report.tsv");
        const auto dir = std::find(inf.columnas.begin(), inf.columnas.end(), "direction");
        ASSERT_GE(inf.columnas.end() - dir, 5);
        EXPECT_EQ(std::vector<std::string>(dir + 1, dir + 5),
                  (std::vector<std::string>{"p_given_1", "p_given_2", "p_given_3", "beyond"}));
        EXPECT_EQ(std::find(inf.columnas.begin(), inf.columnas.end(), "p_add"), inf.columnas.end());
        const Informe var = LeerInforme(c.dir / "report-variants.tsv");
        const auto hub = std::find_if(var.filas.begin(), var.filas.end(), [](const Fila& f) { return f.at("id") == Id(7); });
        ASSERT_NE(hub, var.filas.end());
        EXPECT_GT(Numero(hub->at("p_given")), 0.05);
        const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
        EXPECT_NE(v.find(std::to_string(filas.size()) + " rows reach the family-wise 5% level"), std::string::npos) << v;
        EXPECT_NE(v.find("Explained by a variant&#39;s own effect (p_given &gt; 0.05 in every member that holds it): " +
                         Id(7) + " (" + std::to_string(explicadasAqui) + " rows)"),
                  std::string::npos)
            << v;
    }
    ASSERT_GE(con, 100u) << "the single effect passes in many triples";
    EXPECT_GE(explicadas * 10, con * 9) << explicadas << " of " << con;
}

TEST(MiembrosE2E, APairInteractionExplainsItsTriplesAsThePairsOwnEffect) {
    std::size_t con = 0, explicadas = 0;
    for (unsigned s = 1; s <= 5; ++s) {
        const ConjuntoCompaneros c(Par(s));
        for (const Fila& f : ConFiguras(c)) {
            if (!Tiene(f, K, Id(3)) || !Tiene(f, K, Id(11))) continue;
            ++con;
            explicadas += MenorCon(f, K, {Id(3), Id(11)}) > 0.05;
        }
        if (s == 1) {
            const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
            EXPECT_NE(v.find("Explained by the joint effect of several variants"), std::string::npos) << v;
            EXPECT_NE(v.find(Id(3) + " \xC3\x97 " + Id(11) + " ("), std::string::npos) << v;
        }
    }
    ASSERT_GE(con, 50u);
    EXPECT_GE(explicadas * 10, con * 9) << explicadas << " of " << con;
}

TEST(MiembrosE2E, APairEffectIsSeldomMoreThanThePairInItsStrongestTriple) {
    int conFila = 0, pequenas = 0;
    for (unsigned s = 1; s <= 20; ++s) {
        const ConjuntoCompaneros c(Par(s));
        for (const Fila& f : ConFiguras(c, {"--partners", "19", "--seed", std::to_string(s)})) {
            if (!Tiene(f, K, Id(3)) || !Tiene(f, K, Id(11))) continue;
            ++conFila;
            pequenas += MenorCon(f, K, {Id(3), Id(11)}) <= 0.05;
            break;  // the strongest such row
        }
    }
    EXPECT_GE(conFila, 15);
    EXPECT_LE(pequenas, 3) << "of " << conFila;
}

TEST(MiembrosE2E, AThreeWayEffectIsBeyondEveryPair) {
    int bien = 0;
    for (unsigned s = 1; s <= 20; ++s) {
        PlanConjunto p = Trios(s);
        p.tres = {3, 8, 13};
        p.oddsTres = 5;
        const ConjuntoCompaneros c(p);
        for (const Fila& f : ConFiguras(c)) {
            if (f.at("id_1") != Id(3) || f.at("id_2") != Id(8) || f.at("id_3") != Id(13)) continue;
            if (f.at("genotype_1") != "AG" || f.at("genotype_2") != "AG" || f.at("genotype_3") != "AG") continue;
            bien += Numero(f.at("beyond")) <= 2.0 / 20;
            if (s == 1) {
                const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
                EXPECT_NE(v.find("beyond every member of 2 variables"), std::string::npos) << v;
                EXPECT_NE(v.find("does not say that the 3 variants interact"), std::string::npos) << v;
            }
        }
    }
    EXPECT_GE(bien, 18);
}

TEST(MiembrosE2E, TheTriplesFileOneProcessorOrAllReusedAndAPairScansFileRefused) {
    PlanConjunto p = Solo(3);
    const PlanConjunto par = Par(3);
    p.a = par.a;
    p.b = par.b;
    p.oddsInteraccion = par.oddsInteraccion;
    const ConjuntoCompaneros c(p);
    const std::string ruta = c.dir / "partners.tsv";
    auto e = c.Informar({"--partners", "19", "--max-workers", "1"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::string uno = ap::LeerFichero(ruta);
    const std::string tsv = ap::LeerFichero(c.dir / "report.tsv");
    std::filesystem::remove(ruta);
    e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(ap::LeerFichero(ruta), uno);
    EXPECT_EQ(ap::LeerFichero(c.dir / "report.tsv"), tsv);
    const auto lineas = Lineas(uno);
    ASSERT_GE(lineas.size(), 8u);
    EXPECT_EQ(lineas[0], "# trvx partners 2");
    EXPECT_EQ(lineas[1], "# combination size: 3");
    const trvx::FicheroCompaneros f = trvx::LeerFicheroCompaneros(ruta);
    ASSERT_GE(f.maximos.size(), 3u);

    // Without --partners the file is read as it is: the same report.
    e = c.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(ap::LeerFichero(c.dir / "report.tsv"), tsv);
    // The strongest row first, then all: only the new members are swept.
    std::filesystem::remove(ruta);
    e = c.Informar({"--partners", "19", "--top", "1"});
    EXPECT_NE(e.salidaEstandar.find("3 members of 2 variables swept"), std::string::npos) << e.salidaEstandar;
    e = c.Informar({"--partners", "19"});
    EXPECT_NE(e.salidaEstandar.find(std::to_string(f.maximos.size() - 3) + " members of 2 variables swept, 3 kept"),
              std::string::npos)
        << e.salidaEstandar;
    EXPECT_EQ(ap::LeerFichero(ruta), uno);

    // A pair scan's file of the same inputs: refused by name without
    // --partners, built afresh with it.
    trvx::FicheroCompaneros pares = f;
    pares.tamano = 2;
    pares.maximos = {{3, std::vector<double>(57, 1.0), {}}};
    trvx::EscribirCompaneros(ruta, pares);
    e = c.Informar();
    EXPECT_EQ(e.estado, 1);
    EXPECT_NE(e.errorEstandar.find(ruta + " is of a scan of 2 variables (K = 2), this run of 3"), std::string::npos)
        << e.errorEstandar;
    e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find(ruta + " was of a scan of 2 variables; built afresh"), std::string::npos)
        << e.salidaEstandar;
    EXPECT_EQ(ap::LeerFichero(ruta), uno);
}
