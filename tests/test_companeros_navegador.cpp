// The partner test's verdict and columns in a real browser: headless
// Chromium shows the verdict above the run's summary with the figures and
// names of the set's planted effects, and a click on `beyond` sorts the
// rows by it. Skipped, saying why, where no Chromium or ChromeDriver is
// found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "companeros_apoyo.h"
#include "informe_apoyo.h"
#include "miembros_apoyo.h"
#include "navegador_apoyo.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;

TEST(CompanerosNavegador, TheVerdictStandsAboveTheRunAndBeyondSortsTheRows) {
    const std::string falta = navegador_apoyo::FaltaNavegador();
    if (!falta.empty()) GTEST_SKIP() << falta;
    PlanConjunto p;
    p.a = 3;
    p.b = 11;
    p.solo = 7;
    p.casos = p.controles = 300;
    const ConjuntoCompaneros c(p);
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    const Informe inf = LeerInforme(c.dir / "report.tsv");
    std::size_t significativas = 0, beyond = 0, solo = 0;
    for (const auto& f : inf.filas) {
        if (f.at("beyond") == "NA") continue;
        ++significativas;
        beyond += std::strtod(f.at("beyond").c_str(), nullptr) <= 0.05;
        const std::string q = f.at("id_1") == Id(7) ? f.at("p_given_1") : f.at("id_2") == Id(7) ? f.at("p_given_2") : "";
        solo += !q.empty() && std::strtod(q.c_str(), nullptr) > 0.05;
    }
    ASSERT_GT(beyond, 0u);
    ASSERT_GT(solo, 0u);

    navegador_apoyo::Navegador n;
    n.Abrir("file://" + c.dir / "report.html");
    const std::string v = n.Evaluar("return document.getElementById('verdict').textContent;");
    EXPECT_NE(v.find(std::to_string(significativas) + " rows reach the family-wise 5% level"), std::string::npos) << v;
    EXPECT_NE(v.find(std::to_string(beyond) + " rows have beyond <= 0.05"), std::string::npos) << v;
    EXPECT_NE(v.find("the strongest rs3 AG \xC3\x97 rs11 AG"), std::string::npos) << v;
    EXPECT_NE(v.find("rs7 (" + std::to_string(solo) + " rows)"), std::string::npos) << v;
    // Drawn above the run's summary, and visible.
    EXPECT_EQ(n.Evaluar("var a = document.getElementById('verdict').getBoundingClientRect(),"
                        "    b = document.getElementById('run').getBoundingClientRect();"
                        "return String(a.height > 0 && a.bottom <= b.top);"),
              "true");

    // A click on beyond: the figures ascending, NA after them, ties in rank order.
    std::vector<std::pair<std::string, std::size_t>> esperado;
    for (std::size_t i = 0; i < inf.filas.size(); ++i) esperado.push_back({inf.filas[i].at("beyond"), i});
    std::stable_sort(esperado.begin(), esperado.end(), [](const auto& a, const auto& b) {
        if ((a.first == "NA") != (b.first == "NA")) return b.first == "NA";
        return a.first != "NA" && std::strtod(a.first.c_str(), nullptr) < std::strtod(b.first.c_str(), nullptr);
    });
    std::string rangos;
    for (const auto& [b, i] : esperado) rangos += inf.filas[i].at("rank") + "\n";
    n.Pulsar("//table[@id='rows']/thead/tr/th[.='beyond']");
    EXPECT_EQ(n.Evaluar("var t = document.getElementById('rows');"
                        "return Array.prototype.map.call(t.tBodies[0].rows, function (r) {"
                        "  return r.cells[0].textContent + '\\n'; }).join('');"),
              rangos);
}

TEST(CompanerosNavegador, ATriplesVerdictNamesTheVariantAndThePairThatExplainTheirRows) {
    const std::string falta = navegador_apoyo::FaltaNavegador();
    if (!falta.empty()) GTEST_SKIP() << falta;
    PlanConjunto p;
    p.V = 16;
    p.orden = 2;
    p.solo = 7;
    p.oddsSolo = 6;
    p.a = 3;
    p.b = 11;
    p.oddsInteraccion = 8;
    p.casos = p.controles = 300;
    const ConjuntoCompaneros c(p);
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    std::size_t significativas = 0, solo = 0;
    for (const auto& f : LeerInforme(c.dir / "report.tsv").filas) {
        if (f.at("beyond") == "NA") continue;
        ++significativas;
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
    EXPECT_NE(v.find("rs3 \xC3\x97 rs11 ("), std::string::npos) << v;
    EXPECT_EQ(n.Evaluar("var a = document.getElementById('verdict').getBoundingClientRect(),"
                        "    b = document.getElementById('run').getBoundingClientRect();"
                        "return String(a.height > 0 && a.bottom <= b.top);"),
              "true");
    // The three figures and beyond are columns of the page's rows table.
    const std::string cabecera = n.Evaluar(
        "return Array.prototype.map.call(document.querySelectorAll('#rows thead th'), function (h) {"
        "  return h.textContent; }).join(' ');");
    for (const char* col : {"p_given_1", "p_given_2", "p_given_3", "beyond"})
        EXPECT_NE(cabecera.find(col), std::string::npos) << col << " in " << cabecera;
}
