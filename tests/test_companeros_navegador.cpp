// The page of a run with permutations and the partner test, in a real
// browser on a 1,366 x 768 screen: the verdict above the run's summary with
// the figures and names of the set's planted effects, the columns a reader
// decides by within the screen's width with ids of 20 characters, a row's
// per-study figures opening under it on a click, each row's verdict word,
// and a click on `beyond` sorting the rows. Skipped, saying why, where no
// Chromium or ChromeDriver is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "companeros_apoyo.h"
#include "informe_apoyo.h"
#include "miembros_apoyo.h"
#include "navegador_apoyo.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;

namespace {

// Builds data sets with planted effects, runs trvx on them, and compares what a browser shows of
// report.html with expectations worked out again from report.tsv. The CompanerosNavegador tests
// share one run, made before the first of them; each opens its page in a browser of its own, so a
// click or a sort in one test is not seen by the next. The last test stands apart: it makes its
// own set, reports on triples and opens its own page. Without a browser the tests are skipped
// before they touch a run.
constexpr int kAncho = 1366, kAlto = 768;

// Ids of 20 characters, the longest that the page shows whole: "rs" and
// the variable's number padded with zeros.
std::string IdLargo(int v) {
    // The padding fills up to 18 characters after "rs": 7 gives 17 zeros and "7", 20 in all. An
    // int prints in at most 11 characters, so the unsigned subtraction cannot wrap.
    const std::string n = std::to_string(v);
    return "rs" + std::string(18 - n.size(), '0') + n;
}

// The planted set of an interaction of rs3 and rs11 and a single effect of
// rs7, named by long ids at 9-digit positions, scanned, permuted and
// reported with the partner test.
struct CorridaCompaneros {
    // Holds the directory that the constructor writes to and Pagina() points into, so it must
    // outlive the use of the page.
    std::unique_ptr<ConjuntoCompaneros> c;
    // Empty when all the program calls returned 0. A constructor cannot use ASSERT, so the failure
    // is kept here as text and SetUp checks it.
    std::string falta;  // what went wrong
    // Filled only after the last call succeeds; while `falta` is not empty it holds no rows to
    // test against.
    Informe inf;

    CorridaCompaneros() {
        PlanConjunto p;
        p.a = 3;
        p.b = 11;
        p.solo = 7;
        p.casos = p.controles = 300;
        c = std::make_unique<ConjuntoCompaneros>(p, false);
        std::string t = "variable\tid\tchr\tpos\tallele1\tallele2\n";
        for (int v = 1; v <= p.V; ++v)
            t += std::to_string(v) + "\t" + IdLargo(v) + "\t12\t" + std::to_string(123000000 + 1000 * v) + "\tA\tG\n";
        // Written before the first call to trvx, so that the long ids are in place when the
        // program reads the set.
        trvx::apoyo::EscribirFichero(c->dir / "variables.tsv", t);
        // Three calls in a fixed order on the same directory: the plain run, the permutations, and
        // the report with the partner test. The first element spells out its type because the
        // list's element type is deduced from it.
        for (const std::vector<std::string>& orden :
             {std::vector<std::string>{}, {"--permutations", "59"}, {"report", c->dir.Ruta(), "--partners", "19"}}) {
            const auto e = trvx::apoyo::EjecutarTrvxCon(c->dir.Ruta(), orden);
            // The first failure ends the constructor, so no later call works on the remains of a
            // failed one. The plain run has no first argument to name it by, hence the word "run".
            if (e.estado != 0) {
                falta = "trvx " + (orden.empty() ? std::string("run") : orden[0]) + ": " + e.errorEstandar;
                return;
            }
        }
        // Read after the `report` call, since the tests need the partner columns such as `beyond`
        // and p_given_1.
        inf = LeerInforme(c->dir / "report.tsv");
    }
    // The slash binds tighter than the plus: the path is joined first and the scheme put before
    // it.
    std::string Pagina() const { return "file://" + c->dir / "report.html"; }
};

class CompanerosNavegador : public ::testing::Test {
protected:
    // With no browser the run is not made and run_ stays null. That is harmless because SetUp
    // skips on the same condition before it reads run_, and deleting a null pointer does nothing.
    static void SetUpTestSuite() {
        if (!navegador_apoyo::FaltaNavegador().empty()) return;
        run_ = new CorridaCompaneros();
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    // The order matters: the skip comes before run_ is dereferenced, and the check of `falta`
    // before a browser is opened. A skip or a fatal failure here keeps the test body from running.
    void SetUp() override {
        const std::string falta = navegador_apoyo::FaltaNavegador();
        if (!falta.empty()) GTEST_SKIP() << falta;
        ASSERT_EQ(run_->falta, "");
        n_ = std::make_unique<navegador_apoyo::Navegador>(kAncho, kAlto);
        n_->Abrir(run_->Pagina());
    }
    const Informe& Inf() const { return run_->inf; }

    static CorridaCompaneros* run_;
    std::unique_ptr<navegador_apoyo::Navegador> n_;
};

CorridaCompaneros* CompanerosNavegador::run_ = nullptr;

// Counts the expected figures from report.tsv first, looks for them in the verdict's text, then
// sorts the same rows as the page should and compares the order of ranks.
TEST_F(CompanerosNavegador, TheVerdictStandsAboveTheRunAndBeyondSortsTheRows) {
    std::size_t significativas = 0, beyond = 0, solo = 0;
    for (const auto& f : Inf().filas) {
        // NA has to be left out before any figure is parsed: strtod reads "NA" as 0, which would
        // pass the test for <= 0.05.
        if (f.at("beyond") == "NA") continue;
        ++significativas;
        beyond += std::strtod(f.at("beyond").c_str(), nullptr) <= 0.05;
        // Takes the p_given of whichever side holds rs7, or an empty text when neither does. A row
        // with rs7 as id_2 and p_given_2 of 0.4 adds one to `solo`; one with exactly 0.05 adds
        // nothing.
        const std::string q = f.at("id_1") == IdLargo(7)   ? f.at("p_given_1")
                              : f.at("id_2") == IdLargo(7) ? f.at("p_given_2")
                                                           : "";
        solo += !q.empty() && std::strtod(q.c_str(), nullptr) > 0.05;
    }
    // With a count of zero the texts looked for below would prove nothing about the planted
    // effects.
    ASSERT_GT(beyond, 0u);
    ASSERT_GT(solo, 0u);

    const std::string v = n_->Evaluar("return document.getElementById('verdict').textContent;");
    EXPECT_NE(v.find(std::to_string(significativas) + " rows reach the family-wise 5% level (p_fwer"),
              std::string::npos)
        << v;
    EXPECT_NE(v.find(std::to_string(beyond) + " rows have beyond <= 0.05"), std::string::npos) << v;
    // The two escaped bytes are the multiplication sign in UTF-8. The space after them also ends
    // the escape, which would otherwise take in following hexadecimal digits.
    EXPECT_NE(v.find("the strongest " + IdLargo(3) + " AG \xC3\x97 " + IdLargo(11) + " AG"), std::string::npos) << v;
    EXPECT_NE(v.find(IdLargo(7) + " (" + std::to_string(solo) + " rows)"), std::string::npos) << v;
    // Drawn above the run's summary, and visible.
    EXPECT_EQ(n_->Evaluar("var a = document.getElementById('verdict').getBoundingClientRect(),"
                          "    b = document.getElementById('run').getBoundingClientRect();"
                          "return String(a.height > 0 && a.bottom <= b.top);"),
              "true");

    // A click on beyond: the figures ascending, NA after them, ties in rank order.
    std::vector<std::pair<std::string, std::size_t>> esperado;
    for (std::size_t i = 0; i < Inf().filas.size(); ++i) esperado.push_back({Inf().filas[i].at("beyond"), i});
    // Two NA rows compare as equal both ways, so the stable sort leaves them in file order, as it
    // does equal figures. For 0.10, NA, 0.05, 0.05 at indices 0 to 3 the result is 2, 3, 0, 1.
    std::stable_sort(esperado.begin(), esperado.end(), [](const auto& a, const auto& b) {
        if ((a.first == "NA") != (b.first == "NA")) return b.first == "NA";
        return a.first != "NA" && std::strtod(a.first.c_str(), nullptr) < std::strtod(b.first.c_str(), nullptr);
    });
    std::string rangos;
    // Each rank ends in a line break, the last one too, to match the text that the script below
    // builds.
    for (const auto& [b, i] : esperado) rangos += Inf().filas[i].at("rank") + "\n";
    n_->Pulsar("//table[@id='rows']/thead/tr/th[.='beyond']");
    // Every row of the report is a table body of its own, whose first line carries the rank in its
    // first cell. Reading the bodies in page order therefore gives the sorted ranks.
    EXPECT_EQ(n_->Evaluar("var t = document.getElementById('rows');"
                          "return Array.prototype.map.call(t.tBodies, function (b) {"
                          "  return b.rows[0].cells[0].textContent + '\\n'; }).join('');"),
              rangos);
}

// The verdict's link to the strongest row beyond either variant leads to
// that row of the table.
TEST_F(CompanerosNavegador, TheVerdictLinksToTheRowItNames) {
    // The first match in file order is taken as the strongest row. NA is tested before parsing, as
    // it would read as 0.
    const auto primera = std::find_if(Inf().filas.begin(), Inf().filas.end(), [](const auto& f) {
        return f.at("beyond") != "NA" && std::strtod(f.at("beyond").c_str(), nullptr) <= 0.05;
    });
    // Stops the test here when no row matches, since the end iterator is dereferenced below.
    ASSERT_NE(primera, Inf().filas.end());
    n_->Pulsar("//p[@id='verdict-text']/a[1]");
    EXPECT_EQ(n_->Evaluar("return location.hash;"), "#row-" + primera->at("rank"));
    // The hash alone would change even if the page had no such row; the position shows that the
    // row's top edge was scrolled into the window.
    EXPECT_EQ(n_->Evaluar("var r = document.getElementById('row-" + primera->at("rank") +
                          "').getBoundingClientRect();"
                          "return String(r.top >= 0 && r.top < window.innerHeight);"),
              "true");
}

TEST_F(CompanerosNavegador, TheDecidingColumnsFitTheScreen) {
    // Gives the column heads in page order, each followed by a word for its place; " in" is the
    // one expected of the columns listed here.
    const auto cabezas = navegador_apoyo::ColumnasAlAlcance(*n_, kAncho);
    const std::vector<std::string> adelante = {"rank",     "id_1",   "chr:pos_1", "genotype_1", "id_2",
                                               "chr:pos_2", "genotype_2", "min_Z2", "p_fwer", "p_fwer_ev",
                                               "p_given_1", "p_given_2", "beyond", "direction", "verdict"};
    // More columns may follow the listed ones, and these need not fit. The check also keeps the
    // indexing below within bounds.
    ASSERT_GE(cabezas.size(), adelante.size());
    for (std::size_t i = 0; i < adelante.size(); ++i) EXPECT_EQ(cabezas[i], adelante[i] + " in");
    // The verdict words, whose ids are as long as any, are not cut either.
    EXPECT_EQ(n_->Evaluar("return String(Array.prototype.every.call(document.querySelectorAll('#rows td.veredicto'),"
                          "  function (c) { return c.scrollWidth <= c.clientWidth; }));"),
              "true");
    // The ids are whole: 20 characters are not cut.
    EXPECT_EQ(n_->Evaluar("return document.querySelector('#rows tbody td.id').textContent;"), Inf().filas[0].at("id_1"));
}

// A click on a row opens its figures in each study under it: those of
// report.tsv, figure for figure.
TEST_F(CompanerosNavegador, ARowsFiguresInEachStudyOpenUnderItOnAClick) {
    // The second row of the report; at() throws if there are fewer than two.
    const auto& fila = Inf().filas.at(1);
    const std::string cuerpo = "document.getElementById('row-" + fila.at("rank") + "')";
    // The height of the hidden line is the measure of open or closed: 0 before the click, above 0
    // after it.
    const std::string alto = "return String(" + cuerpo + ".querySelector('tr.estudios').getBoundingClientRect().height);";
    EXPECT_EQ(n_->Evaluar(alto), "0") << "closed until a click";
    n_->Pulsar("//tbody[@id='row-" + fila.at("rank") + "']//summary");
    EXPECT_GT(std::strtod(n_->Evaluar(alto).c_str(), nullptr), 0);
    EXPECT_EQ(n_->Evaluar("var b = " + cuerpo + ";"
                          "return String(b.rows[1].getBoundingClientRect().top >= b.rows[0].getBoundingClientRect().bottom);"),
              "true");
    // Turns the inner table into tab-separated lines, so that each can be compared whole with a
    // line built from report.tsv.
    const auto lineas = Lineas(n_->Evaluar(
        "var t = " + cuerpo + ".querySelector('table.estudios');"
        "return Array.prototype.map.call(t.rows, function (r) {"
        "  return Array.prototype.map.call(r.cells, function (c) { return c.textContent; }).join('\\t'); }).join('\\n');"));
    // Stems of the column names, in the order the page shows them. The study's number completes
    // them: "OR" for study 2 is read from OR_2.
    const std::vector<std::string> figuras = {"cases", "cases_missing", "controls", "controls_missing",
                                              "OR",    "Z",             "Z2",       "p"};
    ASSERT_EQ(lineas.size(), 3u) << "a head and the two studies";
    std::string cabeza = "study";
    for (const auto& f : figuras) cabeza += "\t" + f;
    EXPECT_EQ(lineas[0], cabeza);
    for (int s = 1; s <= 2; ++s) {
        std::string esperado = std::to_string(s);
        // The figures are compared as text, so a different rounding or number format on the page
        // fails too.
        for (const auto& f : figuras) esperado += "\t" + fila.at(f + "_" + std::to_string(s));
        EXPECT_EQ(lineas[static_cast<std::size_t>(s)], esperado);
    }
    // Only that row opened.
    EXPECT_EQ(n_->Evaluar("return String(document.querySelectorAll('#rows details[open]').length);"), "1");
}

// Each row's verdict word, as report.tsv's figures say.
TEST_F(CompanerosNavegador, EachRowHasItsVerdictWord) {
    // The bar after each word keeps a row with no verdict from becoming an empty line, so lines
    // and rows can be matched by index.
    const auto palabras = Lineas(n_->Evaluar(
        "return Array.prototype.map.call(document.getElementById('rows').tBodies, function (b) {"
        "  return b.querySelector('td.veredicto').textContent + '|'; }).join('\\n');"));
    ASSERT_EQ(palabras.size(), Inf().filas.size());
    std::size_t propias = 0, mas = 0, sin = 0;
    for (std::size_t i = 0; i < palabras.size(); ++i) {
        const auto& f = Inf().filas[i];
        // An NA here parses as 0 and so never counts as above 0.05.
        const double p1 = std::strtod(f.at("p_given_1").c_str(), nullptr),
                     p2 = std::strtod(f.at("p_given_2").c_str(), nullptr);
        // The order of the cases decides. With p_given of 0.30 and 0.02 the word is "own effect
        // of" id_1, whatever p_add says; if both are above 0.05 the larger one names the variant,
        // and a tie goes to id_1. With both at or below 0.05, p_add of 0.03 gives "interaction",
        // 0.20 "two effects" and NA "beyond either".
        std::string esperado;
        if (f.at("beyond") == "NA")
            esperado = std::strtod(f.at("p_fwer").c_str(), nullptr) <= 0.05 ? "not tested" : "";
        else if (p1 > 0.05 || p2 > 0.05)
            esperado = "own effect of " + f.at(p1 >= p2 ? "id_1" : "id_2");
        else if (f.at("p_add") == "NA")
            esperado = "beyond either";
        else
            esperado = std::strtod(f.at("p_add").c_str(), nullptr) <= 0.05 ? "interaction" : "two effects";
        // rfind with position 0 can match only at the start, so this is a test of the prefix.
        propias += esperado.rfind("own", 0) == 0;
        mas += f.at("beyond") != "NA" && esperado.rfind("own", 0) != 0;
        sin += esperado.empty();
        EXPECT_EQ(palabras[i], esperado + "|") << "rank " << f.at("rank");
    }
    // The set must yield rows of all three groups, or the loop could pass without having tried one
    // of them.
    EXPECT_GT(propias, 0u);
    EXPECT_GT(mas, 0u);
    EXPECT_GT(sin, 0u);
}

// Checks the same page for triples, where a row may be explained by one variant or by a pair of
// its three.
TEST(MiembrosNavegador, ATriplesVerdictNamesTheVariantAndThePairThatExplainTheirRows) {
    const std::string falta = navegador_apoyo::FaltaNavegador();
    if (!falta.empty()) GTEST_SKIP() << falta;
    // One plan carries both effects: the pair's two variables and its odds are copied over, and
    // the other fields stay as Solo set them.
    PlanConjunto p = miembros_apoyo::Solo(1);
    const PlanConjunto par = miembros_apoyo::Par(1);
    p.a = par.a;
    p.b = par.b;
    p.oddsInteraccion = par.oddsInteraccion;
    const ConjuntoCompaneros c(p);
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    std::size_t significativas = 0, solo = 0;
    for (const auto& f : LeerInforme(c.dir / "report.tsv").filas) {
        if (f.at("beyond") == "NA") continue;
        ++significativas;
        // Tiene is asked first, so the p_given figures are looked at only in rows that hold rs7.
        // If the smallest of them is above 0.05 they all are, which is the verdict's "every
        // member".
        solo += miembros_apoyo::Tiene(f, 3, Id(7)) && miembros_apoyo::MenorCon(f, 3, {Id(7)}) > 0.05;
    }
    ASSERT_GT(solo, 0u);

    navegador_apoyo::Navegador n;
    n.Abrir("file://" + c.dir / "report.html");
    const std::string v = n.Evaluar("return document.getElementById('verdict').textContent;");
    EXPECT_NE(v.find(std::to_string(significativas) + " rows reach the family-wise 5% level"), std::string::npos) << v;
    EXPECT_NE(v.find("Explained by a variant's own effect (p_given > 0.05 in every member that holds it): rs7 (" +
                     std::to_string(solo) + " rows)"),
              std::string::npos)
        << v;
    // The text stops at the parenthesis: the pair must be named, but its number of rows is not
    // checked.
    EXPECT_NE(v.find("rs3 \xC3\x97 rs11 ("), std::string::npos) << v;
    EXPECT_EQ(n.Evaluar("var a = document.getElementById('verdict').getBoundingClientRect(),"
                        "    b = document.getElementById('run').getBoundingClientRect();"
                        "return String(a.height > 0 && a.bottom <= b.top);"),
              "true");
    // Each row's verdict word: the first of the smallest sets of its
    // variants whose every member has p_given above 0.05, or beyond every 2.
    const auto palabras = Lineas(n.Evaluar(
        "return Array.prototype.map.call(document.getElementById('rows').tBodies, function (b) {"
        "  return b.querySelector('td.veredicto').textContent + '|'; }).join('\\n');"));
    const Informe inf = LeerInforme(c.dir / "report.tsv");
    ASSERT_EQ(palabras.size(), inf.filas.size());
    std::size_t propias = 0, juntas = 0;
    for (std::size_t i = 0; i < palabras.size(); ++i) {
        const auto& f = inf.filas[i];
        std::string esperado;
        const auto ids = miembros_apoyo::Ids(f, 3);
        if (f.at("beyond") == "NA") {
            // Rows without a partner test are judged by p_bonferroni here, where the test of pairs
            // uses p_fwer.
            esperado = std::strtod(f.at("p_bonferroni").c_str(), nullptr) <= 0.05 ? "not tested" : "";
        } else if (std::strtod(f.at("beyond").c_str(), nullptr) <= 0.05) {
            esperado = "beyond every 2";
        } else {
            // Single variants are tried before pairs, and the first hit stands because later ones
            // need an empty word. If none of the three qualifies, the pairs follow as first and
            // second, first and third, second and third. If no pair does either, the word expected
            // is empty.
            for (const auto& id : ids)
                if (esperado.empty() && miembros_apoyo::MenorCon(f, 3, {id}) > 0.05) esperado = "own effect of " + id;
            for (std::size_t a = 0; a < 3 && esperado.empty(); ++a)
                for (std::size_t b = a + 1; b < 3 && esperado.empty(); ++b)
                    if (miembros_apoyo::MenorCon(f, 3, {ids[a], ids[b]}) > 0.05)
                        esperado = "own effect of " + ids[a] + " \xC3\x97 " + ids[b];
        }
        // Both kinds of explanation begin alike; the multiplication sign is what tells a pair from
        // a single variant.
        propias += esperado.rfind("own effect of", 0) == 0 && esperado.find("\xC3\x97") == std::string::npos;
        juntas += esperado.find("\xC3\x97") != std::string::npos;
        EXPECT_EQ(palabras[i], esperado + "|") << "rank " << f.at("rank");
    }
    // Both kinds must occur, so that neither search above goes untested.
    EXPECT_GT(propias, 0u);
    EXPECT_GT(juntas, 0u);
    // The three figures and beyond are columns of the page's rows table.
    const std::string cabecera = n.Evaluar(
        "return Array.prototype.map.call(document.querySelectorAll('#rows thead th'), function (h) {"
        "  return h.textContent; }).join(' ');");
    for (const char* col : {"p_given_1", "p_given_2", "p_given_3", "beyond"})
        EXPECT_NE(cabecera.find(col), std::string::npos) << col << " in " << cabecera;
}

}  // namespace
