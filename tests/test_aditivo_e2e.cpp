// p_add end to end: additive.tsv the same from one thread and from all,
// completed and reused, rebuilt with partners.tsv, refused by name for other
// inputs; --additive-rows and --partners-members at small values; the
// options' misuse; and the verdict read in headless Chromium.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "companeros_apoyo.h"
#include "informe_apoyo.h"
#include "navegador_apoyo.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;

namespace {

// An interaction of rs3 and rs11 whose heterozygotes have effects of their
// own, and two effects of rs5's and rs9's heterozygotes that multiply the odds.
const ConjuntoCompaneros& Mixto() {
    static const ConjuntoCompaneros c([] {
        PlanConjunto p;
        p.a = 3;
        p.b = 11;
        p.conjunta = true;
        p.solo = 5;
        p.otroSolo = 9;
        p.codigoSolo = 2;
        p.oddsSolo = 2.5;
        p.casos = p.controles = 300;
        return p;
    }());
    return c;
}

std::string Veredicto(const ConjuntoCompaneros& c) {
    const std::string html = ap::LeerFichero(c.dir / "report.html");
    const std::size_t ini = html.find("id=\"verdict-text\">");
    return ini == std::string::npos ? "" : html.substr(ini, html.find("</p>", ini) - ini);
}

std::string Comentario(const Informe& inf, const std::string& inicio) {
    for (const std::string& l : inf.comentarios)
        if (l.rfind(inicio, 0) == 0) return l;
    return "";
}

}  // namespace

// Figures just computed and the same figures read back give the same
// report (both sides of every comparison as printed).
TEST(AditivoE2E, OneThreadOrAllReuseRebuildAndOtherInputs) {
    const ConjuntoCompaneros& c = Mixto();
    const std::string ruta = c.dir / "additive.tsv";
    std::filesystem::remove(c.dir / "partners.tsv");
    std::filesystem::remove(ruta);
    // One thread and all: the same bytes.
    ASSERT_EQ(c.Informar({"--partners", "19", "--max-workers", "1"}).estado, 0);
    const std::string uno = ap::LeerFichero(ruta);
    std::filesystem::remove(ruta);
    auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find("additive (19 draws, seed 1): 3 pairs drawn and swept; " + ruta + " written"),
              std::string::npos)
        << e.salidaEstandar;
    const std::string todos = ap::LeerFichero(ruta);
    EXPECT_EQ(uno, todos);
    const auto lineas = Lineas(todos);
    ASSERT_GE(lineas.size(), 5u + 3 * 19);
    EXPECT_EQ(lineas[0], "# trvx additive 1");
    EXPECT_EQ(lineas[1], "# draws: 19");
    const std::string tsv = ap::LeerFichero(c.dir / "report.tsv");

    // Again: nothing to draw. The strongest row first, then all: only the new
    // pairs, and the file a single run writes.
    e = c.Informar({"--partners", "19"});
    EXPECT_NE(e.salidaEstandar.find("0 pairs drawn and swept, all 3 pairs found in " + ruta), std::string::npos)
        << e.salidaEstandar;
    std::filesystem::remove(ruta);
    ASSERT_EQ(c.Informar({"--partners", "19", "--additive-rows", "1"}).estado, 0);
    e = c.Informar({"--partners", "19"});
    EXPECT_NE(e.salidaEstandar.find("2 pairs drawn and swept, 1 kept from the file"), std::string::npos)
        << e.salidaEstandar;
    EXPECT_EQ(ap::LeerFichero(ruta), todos);
    // Without --partners both files are read as they are.
    e = c.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(ap::LeerFichero(c.dir / "report.tsv"), tsv);

    // Another seed rebuilds partners.tsv, and additive.tsv with it.
    e = c.Informar({"--partners", "19", "--seed", "2"});
    EXPECT_NE(e.salidaEstandar.find(ruta + " built afresh with partners.tsv; additive (19 draws, seed 2)"),
              std::string::npos)
        << e.salidaEstandar;
    EXPECT_NE(ap::LeerFichero(ruta), todos);
    ASSERT_EQ(c.Informar({"--partners", "19"}).estado, 0);
    EXPECT_EQ(ap::LeerFichero(ruta), todos);

    // Other inputs: an additive.tsv of the old ones beside a partners.tsv of
    // the new ones is refused by name without --partners.
    const std::string estudio = c.dir / "entrada/F2.txt";
    const std::string texto = ap::LeerFichero(estudio);
    std::filesystem::remove(estudio);
    ap::EscribirFichero(estudio, texto);
    std::filesystem::last_write_time(estudio, std::filesystem::last_write_time(estudio) + std::chrono::seconds(3));
    ASSERT_EQ(ap::EjecutarTrvx(c.dir.Ruta()).estado, 0);
    e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find(ruta + " built afresh with partners.tsv"), std::string::npos) << e.salidaEstandar;
    ap::EscribirFichero(ruta, todos);
    e = c.Informar();
    EXPECT_EQ(e.estado, 1);
    EXPECT_NE(e.errorEstandar.find(ruta + " belongs to other inputs"), std::string::npos) << e.errorEstandar;
    EXPECT_NE(e.errorEstandar.find("F2.txt"), std::string::npos) << e.errorEstandar;
    e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find(ruta + " belonged to other inputs; built afresh"), std::string::npos)
        << e.salidaEstandar;
}

TEST(AditivoE2E, SmallLimitsOfRowsAndMembers) {
    const ConjuntoCompaneros& c = Mixto();
    // One row tested against the two effects: the strongest; the others NA,
    // counted, with the option that adds them, and in the verdict.
    auto e = c.Informar({"--partners", "19", "--additive-rows", "1"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    Informe inf = LeerInforme(c.dir / "report.tsv");
    std::vector<std::string> pAdd;
    for (const auto& f : inf.filas)
        if (f.at("p_add") != "NA") pAdd.push_back(f.at("rank") + " " + f.at("p_add"));
    EXPECT_EQ(pAdd, std::vector<std::string>{"1 0.05"});
    const std::string cuenta = Comentario(inf, "additive figures: ");
    EXPECT_NE(cuenta.find("1 of the 3 rows beyond either variant have them; NA in the rows that are not beyond either "
                          "variant, in 2 rows past the strongest 1 (trvx report " + c.dir.Ruta() +
                          "/ --partners N --additive-rows 3 adds them)"),
              std::string::npos)
        << cuenta;
    const std::string v = Veredicto(c);
    EXPECT_NE(v.find("2 rows are beyond either variant, not tested against the two effects, the strongest rs5 AG "
                     "\xC3\x97 rs9 AG"),
              std::string::npos)
        << v;
    EXPECT_NE(v.find("(past the strongest 1; trvx report " + c.dir.Ruta() + "/ --partners 19 --additive-rows 3 tests them)."),
              std::string::npos)
        << v;

    // Two members: the strongest row's variables only; later rows of the
    // same two would still be tested, the others are counted as not tested.
    std::filesystem::remove(c.dir / "partners.tsv");
    e = c.Informar({"--partners", "19", "--partners-members", "2"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find("2 variables swept"), std::string::npos) << e.salidaEstandar;
    inf = LeerInforme(c.dir / "report.tsv");
    std::size_t conFiguras = 0, significativas = 0;
    for (const auto& f : inf.filas) {
        significativas += std::strtod(f.at("p_bonferroni").c_str(), nullptr) <= 0.05;
        if (f.at("beyond") == "NA") continue;
        ++conFiguras;
        EXPECT_TRUE((f.at("id_1") == "rs3" || f.at("id_1") == "rs11") &&
                    (f.at("id_2") == "rs3" || f.at("id_2") == "rs11"))
            << f.at("rank");
    }
    EXPECT_GE(conFiguras, 1u);
    const std::string figuras = Comentario(inf, "partner figures: ");
    EXPECT_NE(figuras.find(std::to_string(conFiguras) + " of the " + std::to_string(significativas) +
                           " family-wise significant rows"),
              std::string::npos)
        << figuras;
    EXPECT_NE(figuras.find(std::to_string(significativas - conFiguras) +
                           " significant rows whose variables would take the members past 2 (trvx report " +
                           c.dir.Ruta() + "/ --partners 19 --partners-members "),
              std::string::npos)
        << figuras;
    EXPECT_NE(Veredicto(c).find(std::to_string(significativas - conFiguras) + " rows not tested (trvx report " +
                                c.dir.Ruta() + "/ --partners 19 --partners-members "),
              std::string::npos)
        << Veredicto(c);
}

TEST(AditivoE2E, MisuseIsAUsageError) {
    const ConjuntoCompaneros& c = Mixto();
    struct Caso {
        std::vector<std::string> args;
        const char* dice;
    };
    const Caso casos[] = {
        {{"--additive-rows", "5"}, "--additive-rows goes with --partners"},
        {{"--partners-members", "5"}, "--partners-members goes with --partners"},
        {{"--partners", "19", "--additive-rows", "0"}, "--additive-rows takes a whole number of at least 1, not \"0\""},
        {{"--partners", "19", "--partners-members", "0"},
         "--partners-members takes a whole number of at least 1, not \"0\""},
        {{"--partners", "19", "--partners-members", "x"}, "not \"x\""},
    };
    for (const Caso& k : casos) {
        const auto e = c.Informar(k.args);
        EXPECT_EQ(e.estado, 2) << k.dice;
        EXPECT_NE(e.errorEstandar.find(k.dice), std::string::npos) << e.errorEstandar;
    }
}

TEST(AditivoNavegador, TheVerdictTellsAnInteractionFromTwoEffects) {
    const std::string falta = navegador_apoyo::FaltaNavegador();
    if (!falta.empty()) GTEST_SKIP() << falta;
    const ConjuntoCompaneros& c = Mixto();
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    navegador_apoyo::Navegador n;
    n.Abrir("file://" + c.dir / "report.html");
    const std::string v = n.Evaluar("return document.getElementById('verdict').textContent;");
    EXPECT_NE(v.find("1 row is interaction: stronger than both variants' own effects together (p_add <= 0.05), the "
                     "strongest rs3 AG \xC3\x97 rs11 AG"),
              std::string::npos)
        << v;
    EXPECT_NE(v.find("2 rows are no more than two single-variable effects together (p_add > 0.05), the strongest rs5 "
                     "AG \xC3\x97 rs9 AG"),
              std::string::npos)
        << v;
    // The rows' words: the interaction's, and the two effects'.
    const std::string palabras = n.Evaluar(
        "return Array.prototype.map.call(document.getElementById('rows').tBodies, function (b) {"
        "  return b.querySelector('td.veredicto').textContent; }).slice(0, 3).join('|');");
    EXPECT_EQ(palabras, "interaction|two effects|two effects");
}
