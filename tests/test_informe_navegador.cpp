// report.html in a real browser: headless Chromium opens the page, the
// rendered document holds the strongest rows in rank order with ids that
// are markup shown as text, a screenshot shows real content, and a click on
// a column head sorts the rows, each with its per-study figures. Skipped, saying why, where no Chromium or
// ChromeDriver is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe/escritura/PaginaInforme.h"
#include "informe_apoyo.h"
#include "navegador_apoyo.h"
#include "pagina_apoyo.h"

namespace ap = trvx::apoyo;
using namespace informe_apoyo;
using navegador_apoyo::Navegador;

namespace {

class PaginaEnNavegador : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        falta_ = new std::string(navegador_apoyo::FaltaNavegador());
        if (!falta_->empty()) return;
        run_ = new pagina_apoyo::CorridaPagina();
        *falta_ = run_->Ejecutar();
        if (!falta_->empty()) *falta_ = "the run failed: " + *falta_;
    }
    static void TearDownTestSuite() {
        delete run_;
        delete falta_;
        run_ = nullptr;
        falta_ = nullptr;
    }
    void SetUp() override {
        if (falta_->rfind("no ", 0) == 0) GTEST_SKIP() << *falta_;
        ASSERT_EQ(*falta_, "");
        navegador_ = std::make_unique<Navegador>();
        navegador_->Abrir("file://" + run_->Html());
        tabla_ = run_->Tabla();
    }

    // The texts of column `columna` of the page's table of rows, top to
    // bottom: a cut id's whole text, from its title.
    std::vector<std::string> Columna(const std::string& columna) {
        const std::string texto = navegador_->Evaluar(
            "var t = document.getElementById('rows');"
            "var c = Array.prototype.map.call(t.tHead.rows[0].cells, function (h) { return h.textContent; })"
            "  .indexOf('" + columna + "');"
            "return Array.prototype.map.call(t.tBodies, function (b) {"
            "  var celda = b.rows[0].cells[c]; return celda.title || celda.textContent; }).join('\\n');");
        return Lineas(texto);
    }
    // The first rows of report.tsv as the page shows them, ranked by
    // `antes` (the rank order for ties).
    template <class Antes>
    std::vector<std::string> Esperado(const std::string& columna, Antes antes) {
        std::vector<std::string> v;
        for (std::size_t r = 0; r < trvx::kFilasPagina; ++r) v.push_back(tabla_.filas.at(r).at(columna));
        std::stable_sort(v.begin(), v.end(), antes);
        return v;
    }
    void PulsarCabeza(const std::string& columna) {
        navegador_->Pulsar("//table[@id='rows']/thead/tr/th[.='" + columna + "']");
    }

    static std::string* falta_;
    static pagina_apoyo::CorridaPagina* run_;
    std::unique_ptr<Navegador> navegador_;
    Informe tabla_;
};

std::string* PaginaEnNavegador::falta_ = nullptr;
pagina_apoyo::CorridaPagina* PaginaEnNavegador::run_ = nullptr;

TEST_F(PaginaEnNavegador, RendersTheStrongestRowsInRankOrderWithIdsAsText) {
    EXPECT_EQ(navegador_->Evaluar("return document.title;"), tabla_.comentarios.at(0));
    const auto sinOrden = [](const std::string&, const std::string&) { return false; };
    for (const char* columna : {"rank", "id_1", "genotype_1", "id_2", "genotype_2", "min_Z2"})
        EXPECT_EQ(Columna(columna), Esperado(columna, sinOrden)) << columna;
    const auto ids = Columna("id_1");
    ASSERT_NE(std::find(ids.begin(), ids.end(), pagina_apoyo::IdPagina(1)), ids.end());
    ASSERT_NE(std::find(ids.begin(), ids.end(), pagina_apoyo::IdPagina(4)), ids.end());
    // No id became an element or an attribute.
    EXPECT_EQ(navegador_->Evaluar("return String(document.querySelectorAll("
                                  "'b, #rows script, [onmouseover]').length);"),
              "0");
    EXPECT_EQ(navegador_->Evaluar("return String(document.querySelectorAll('svg').length);"), "1");
}

TEST_F(PaginaEnNavegador, AScreenshotShowsRealContent) {
    ap::DirectorioTemporal dir;
    ap::EscribirFichero(dir / "captura.png", navegador_->Captura());
    const Imagen img = MedirPNG(dir / "captura.png");
    EXPECT_EQ(img.ancho, 1200u);
    EXPECT_GT(img.alto, 0u);
    // Text, rules and the picture's colours: many colours, a fair share inked.
    EXPECT_GT(img.colores, 16u);
    EXPECT_GT(img.tinta, 0.02);
}

TEST_F(PaginaEnNavegador, ClickingAColumnHeadSortsTheRows) {
    const auto texto = [](int s) {
        return [s](const std::string& a, const std::string& b) { return s > 0 ? a < b : b < a; };
    };
    PulsarCabeza("id_1");
    EXPECT_EQ(Columna("id_1"), Esperado("id_1", texto(1)));
    PulsarCabeza("id_1");
    EXPECT_EQ(Columna("id_1"), Esperado("id_1", texto(-1)));

    const auto numero = [](const std::string& a, const std::string& b) {
        return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
    };
    PulsarCabeza("p_joint");
    EXPECT_EQ(Columna("p_joint"), Esperado("p_joint", numero));
    // Each row's figures in each study move with it.
    EXPECT_EQ(navegador_->Evaluar("return String(Array.prototype.every.call(document.getElementById('rows').tBodies,"
                                  "  function (b) { return b.rows.length === 2 && b.rows[1].className === 'estudios'"
                                  "    && b.id === 'row-' + b.rows[0].cells[0].textContent; }));"),
              "true");
    // Back to rank order, whatever the order before.
    PulsarCabeza("rank");
    const auto sinOrden = [](const std::string&, const std::string&) { return false; };
    EXPECT_EQ(Columna("id_1"), Esperado("id_1", sinOrden));
}

// Triples with ids of 20 characters at 9-digit positions and figures as
// wide as the report prints them: the leading columns of every row lie
// within a 1,366-pixel screen, as the pairs' do (test_companeros_navegador).
TEST(PaginaTriples, TheLeadingColumnsOfTriplesFitTheScreen) {
    const std::string falta = navegador_apoyo::FaltaNavegador();
    if (!falta.empty()) GTEST_SKIP() << falta;
    std::string tsv = "# trvx report: combination scan, hard kind, triples (K = 3)\nrank\trecord";
    for (int i = 1; i <= 3; ++i)
        for (const char* c : {"id_", "chr_", "pos_", "genotype_"}) tsv += std::string("\t") + c + std::to_string(i);
    for (int s = 1; s <= 2; ++s)
        for (const char* c : {"cases_", "cases_missing_", "controls_", "controls_missing_", "OR_", "Z_", "Z2_", "p_"})
            tsv += std::string("\t") + c + std::to_string(s);
    tsv += "\tmin_Z2\tp_joint\tp_bonferroni\tp_fwer\tp_fwer_ev\tdirection\n";
    for (int r = 1; r <= 20; ++r) {
        tsv += std::to_string(1000 - r) + "\t" + std::to_string(123456 + r);
        for (int i = 1; i <= 3; ++i)
            tsv += "\trs" + std::string(17, '0') + std::to_string(i) + "\t22\t" + std::to_string(123456789 - i) +
                   "\tA/TT";
        for (int s = 1; s <= 2; ++s) tsv += "\t1234\t123\t1234\t123\t12.3456\t-12.3456\t152.414\t1.23456e-300";
        tsv += "\t123.456\t1.23456e-300\t1.23456e-300\t0.0166667\t1.23456e-300\topposite\n";
    }
    ap::DirectorioTemporal dir;
    ASSERT_NE(pagina_apoyo::PaginaDe(dir, tsv, 20), "");
    Navegador n(1366, 768);
    n.Abrir("file://" + dir / "p.html");
    const auto cabezas = navegador_apoyo::ColumnasAlAlcance(n, 1366);
    const std::vector<std::string> adelante = {"rank",      "id_1",      "chr:pos_1", "genotype_1", "id_2",
                                               "chr:pos_2", "genotype_2", "id_3",     "chr:pos_3",  "genotype_3",
                                               "min_Z2",    "p_fwer",     "p_fwer_ev", "direction"};
    ASSERT_GE(cabezas.size(), adelante.size());
    for (std::size_t i = 0; i < adelante.size(); ++i) EXPECT_EQ(cabezas[i], adelante[i] + " in");
}

}  // namespace
