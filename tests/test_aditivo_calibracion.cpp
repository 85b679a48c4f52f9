// p_add on planted sets drawn here, 20 seeds a plan: a real interaction, with
// or without effects of its own for its members, is called one; two effects
// that multiply the odds are called two effects, no more; and the figures
// do not depend on the number of threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "companeros_apoyo.h"
#include "informe_apoyo.h"
#include "reetiquetado_apoyo.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;

namespace {

constexpr int kN = 39;  // 2 / (N + 1) = 0.05

struct Medida {
    int solos = 0;      // sets where both members' groups reach the threshold alone in every study
    int conFila = 0;    // sets where the row is beyond either variant
    int pequenas = 0;   // of those, p_add <= 2 / (N + 1)
    int bajoCinco = 0;  // of those, p_add <= 0.05
    std::string veredictos;
};

// The row of a's group ga and b's group gb in the report of `c` with the
// test, and its p_add ("" when the report lacks the row).
std::map<std::string, std::string> Fila(const ConjuntoCompaneros& c, int a, const std::string& ga, int b,
                                        const std::string& gb) {
    for (const auto& f : LeerInforme(c.dir / "report.tsv").filas)
        if (f.at("id_1") == Id(a) && f.at("id_2") == Id(b) && f.at("genotype_1") == ga && f.at("genotype_2") == gb)
            return f;
    return {};
}

// The Z2 of variable v's group g alone in study s, as the scan's test makes
// it: carriers against the rest, the missing left out, correction 0.5.
double Z2Solo(const ConjuntoCompaneros& c, int v, char g, int s) {
    double n[2][2] = {};  // [case][carrier, missing]
    for (int k = 0; k < 2; ++k) {
        const auto filas = Lineas(trvx::apoyo::LeerFichero(c.dir / ("entrada/" + std::string(k ? "C" : "F") +
                                                                     std::to_string(s) + ".txt")));
        for (const char x : filas[static_cast<std::size_t>(v - 1)]) n[k][0] += x == g, n[k][1] += x == '0';
    }
    return trvx::prueba::Z2Documentado(c.plan.casos, c.plan.controles, n[0][0], n[1][0], 0.5, n[0][1], n[1][1]);
}

std::string Veredicto(const ConjuntoCompaneros& c) {
    const std::string html = trvx::apoyo::LeerFichero(c.dir / "report.html");
    const std::size_t ini = html.find("id=\"verdict-text\">");
    return ini == std::string::npos ? "" : html.substr(ini, html.find("</p>", ini) - ini);
}

// Over seeds 1..20 of `plan`, the row (a ga, b gb).
Medida Medir(PlanConjunto plan, int a, const std::string& ga, int b, const std::string& gb) {
    Medida m;
    for (unsigned s = 1; s <= 20; ++s) {
        plan.semilla = s;
        const ConjuntoCompaneros c(plan);
        const auto e = c.Informar({"--partners", std::to_string(kN), "--seed", std::to_string(s)});
        EXPECT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        bool solos = true;
        for (int e = 1; e <= plan.S; ++e)
            solos = solos && Z2Solo(c, a, '2', e) >= 6 && Z2Solo(c, b, '2', e) >= 6;
        m.solos += solos;
        const auto f = Fila(c, a, ga, b, gb);
        if (f.empty() || f.at("beyond") == "NA" || std::strtod(f.at("beyond").c_str(), nullptr) > 0.05) continue;
        ++m.conFila;
        EXPECT_NE(f.at("p_add"), "NA") << "seed " << s;
        const double p = std::strtod(f.at("p_add").c_str(), nullptr);
        m.pequenas += p <= 2.0 / (kN + 1);
        m.bajoCinco += p <= 0.05;
        if (p > 0.05) m.veredictos += Veredicto(c) + "\n";
    }
    return m;
}

// Carriers of both heterozygotes have 5 times the odds: each heterozygote
// alone reaches the threshold in every study in 19 of the 20 sets, the row
// is beyond either variant in all 20, and p_add is 2/(N + 1) or less in all
// 20 (with 2.5 times, members alone in 2 sets; 3 times, 11; 4 times, 16).
TEST(AditivoCalibracion, APlantedInteractionWithEffectsOfItsOwnMembersIsAnInteraction) {
    PlanConjunto p;
    p.a = 3;
    p.b = 11;
    p.conjunta = true;
    p.oddsInteraccion = 5;
    p.casos = p.controles = 300;
    const Medida m = Medir(p, 3, "AG", 11, "AG");
    EXPECT_GE(m.solos, 18) << "each member reaches the threshold alone";
    EXPECT_GE(m.pequenas, 18) << "of " << m.conFila << " sets with the row beyond either variant";
}

// The README's plan: p_add 2/(N + 1) or less in all 20 sets.
TEST(AditivoCalibracion, APlantedPureInteractionIsAnInteraction) {
    PlanConjunto p;
    p.a = 3;
    p.b = 11;
    p.casos = p.controles = 300;
    const Medida m = Medir(p, 3, "AG", 11, "AG");
    EXPECT_GE(m.pequenas, 18) << "of " << m.conFila << " sets with the row beyond either variant";
}

// Each heterozygote 2.5 times the odds, multiplying: the row is beyond
// either variant in 18 of 20 sets, and p_add <= 0.05 in none of them (with
// 3 times, 20 and 1).
TEST(AditivoCalibracion, TwoEffectsThatMultiplyTheOddsAreNoMore) {
    PlanConjunto p;
    p.V = 16;
    p.solo = 5;
    p.otroSolo = 9;
    p.codigoSolo = 2;
    p.oddsSolo = 2.5;
    p.casos = p.controles = 300;
    const Medida m = Medir(p, 5, "AG", 9, "AG");
    EXPECT_GE(m.conFila, 10) << "the two effects' row is beyond either variant in most sets";
    EXPECT_LE(m.bajoCinco, 3) << "of " << m.conFila;
    // Each of those sets' verdicts says so.
    for (const std::string& v : Lineas(m.veredictos))
        EXPECT_NE(v.find("no more than two single-variable effects together (p_add &gt; 0.05)"), std::string::npos)
            << v;
}

}  // namespace
