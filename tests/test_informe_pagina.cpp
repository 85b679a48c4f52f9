// report.html read as text: the strongest rows with every column of
// report.tsv in rank order (as a reader without scripts sees them), ids and
// alleles that are markup shown as text, nothing fetched from outside, and
// the import's account of who was left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe/escritura/PaginaInforme.h"
#include "informe_apoyo.h"
#include "pagina_apoyo.h"
#include "salida/FicheroSalida.h"

namespace ap = trvx::apoyo;
using namespace informe_apoyo;
using pagina_apoyo::CorridaPagina;

namespace {

using pagina_apoyo::CeldaHtml;
using pagina_apoyo::CeldasHtml;
using pagina_apoyo::LeerFilasPagina;
using pagina_apoyo::PaginaDe;

// The cells of the variants' table: per row (the head first), by column.
std::vector<std::vector<CeldaHtml>> CeldasVariantes(const std::string& html) {
    std::vector<std::vector<CeldaHtml>> filas;
    const std::size_t ini = html.find("id=\"variants-table\"");
    const std::size_t fin = html.find("</table>", ini);
    if (ini == std::string::npos || fin == std::string::npos) return filas;
    for (std::size_t i = html.find("<tr", ini); i < fin; i = html.find("<tr", i + 1))
        filas.push_back(CeldasHtml(html, i, html.find("</tr>", i)));
    return filas;
}

// Every figure of report.tsv's row on the page's row: in its own cell, in
// the place of its variant, or among its studies' figures under it.
void MismasFiguras(const Informe& inf, const std::map<std::string, std::string>& tsv,
                   const std::map<std::string, CeldaHtml>& fila, const std::map<std::string, std::string>& estudios,
                   const std::string& donde) {
    for (const std::string& col : inf.columnas) {
        const std::string& v = tsv.at(col);
        const std::size_t barra = col.rfind('_');
        const std::string base = col.substr(0, barra), n = col.substr(barra + 1);
        if (base == "chr" || base == "pos") {
            const std::string lugar = tsv.at("chr_" + n) + ":" + tsv.at("pos_" + n);
            EXPECT_EQ(fila.at("chr:pos_" + n).texto, lugar) << donde << ", " << col;
        } else if (fila.count(col)) {
            EXPECT_EQ(base == "id" ? fila.at(col).Entero() : fila.at(col).texto, v) << donde << ", " << col;
        } else {
            ASSERT_TRUE(estudios.count(col)) << donde << ": " << col << " is nowhere on the page";
            EXPECT_EQ(estudios.at(col), v) << donde << ", " << col;
        }
    }
}

// The rows' table leads with what a reader decides by: the rank, each
// variant's id, place and genotype, min_Z2 and its significance, the
// direction and the verdict word; the other columns follow, and every
// figure of every row of report.tsv is there, the studies' under the row.
TEST(PaginaInforme, TheRowsLeadWithTheDecidingFiguresAndHoldEveryFigureAsText) {
    CorridaPagina run;
    ASSERT_EQ(run.Ejecutar(), "");
    const Informe inf = run.Tabla();
    ASSERT_GT(inf.filas.size(), trvx::kFilasPagina) << "the run must hold more rows than the page";
    const std::string html = ap::LeerFichero(run.Html());

    const auto pagina = LeerFilasPagina(html);
    EXPECT_EQ(pagina.cabezas,
              (std::vector<std::string>{"rank", "id_1", "chr:pos_1", "genotype_1", "id_2", "chr:pos_2", "genotype_2",
                                        "min_Z2", "p_bonferroni", "direction", "verdict", "record", "p_joint"}));
    ASSERT_EQ(pagina.filas.size(), trvx::kFilasPagina);
    bool hostil = false, cortada = false;
    for (std::size_t r = 0; r < trvx::kFilasPagina; ++r) {
        const std::string donde = "row " + std::to_string(r + 1);
        MismasFiguras(inf, inf.filas[r], pagina.filas[r], pagina.estudios[r], donde);
        EXPECT_EQ(pagina.anclas[r], "row-" + inf.filas[r].at("rank")) << donde;
        // Nothing is significant at a threshold of 0: no verdict word.
        EXPECT_EQ(pagina.filas[r].at("verdict").texto, "") << donde;
        for (const char* id : {"id_1", "id_2"}) {
            const CeldaHtml& c = pagina.filas[r].at(id);
            hostil = hostil || c.Entero().find('<') != std::string::npos;
            // Longer than 20 characters: the first 19 and an ellipsis.
            if (!c.titulo.empty()) {
                cortada = true;
                EXPECT_GT(c.titulo.size(), 20u);
                EXPECT_EQ(c.texto, c.titulo.substr(0, 19) + "\u2026") << donde;
            } else {
                EXPECT_EQ(c.texto, inf.filas[r].at(id)) << donde;
            }
        }
    }
    EXPECT_TRUE(hostil) << "an id with markup is among the rows shown";
    EXPECT_TRUE(cortada) << "a long id is among the rows shown";

    // The variables behind the rows: report-variants.tsv's figures, the
    // variable, its rows and partners and its marginal figures first.
    const Informe var = LeerInforme(run.dir / "report-variants.tsv");
    const auto celdasVar = CeldasVariantes(html);
    ASSERT_EQ(celdasVar.size(), var.filas.size() + 1);
    std::vector<std::string> cabezasVar;
    for (const CeldaHtml& c : celdasVar[0]) cabezasVar.push_back(c.texto);
    EXPECT_EQ(cabezasVar, (std::vector<std::string>{"id", "results", "partners", "marginal_Z2_1", "marginal_Z2_2",
                                                    "chr", "pos", "best_min_Z2"}));
    for (std::size_t r = 0; r < var.filas.size(); ++r)
        for (std::size_t k = 0; k < cabezasVar.size(); ++k)
            EXPECT_EQ(k == 0 ? celdasVar[r + 1][k].Entero() : celdasVar[r + 1][k].texto, var.filas[r].at(cabezasVar[k]))
                << "variable row " << r + 1;

    // Ids and alleles never come through as markup, in the tables or the picture.
    for (const char* crudo : {"<b>bold</b>", "<script>document", "\" onmouseover=\"", "<A>", "C&T"})
        EXPECT_EQ(html.find(crudo), std::string::npos) << crudo;
    EXPECT_NE(html.find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("a&amp;amp;b &quot;q&quot; &#39;r&#39;"), std::string::npos);

    // The summary holds every "# " line of report.tsv after the first, the title.
    const std::size_t resumen = html.find("id=\"summary\"");
    ASSERT_NE(resumen, std::string::npos);
    EXPECT_NE(html.find("<title>" + trvx::EscaparHTML(inf.comentarios.at(0)) + "</title>"), std::string::npos);
    for (std::size_t i = 1; i < inf.comentarios.size(); ++i)
        EXPECT_NE(html.find("<li>" + trvx::EscaparHTML(inf.comentarios[i]) + "</li>", resumen), std::string::npos)
            << inf.comentarios[i];

    // Self-contained: the picture inline, one script of its own, nothing
    // fetched; links lead within the page only.
    const std::string svg = ap::LeerFichero(run.dir / "report.svg");
    const std::string cuerpoSvg = svg.substr(svg.find("<svg"));
    EXPECT_NE(html.find(cuerpoSvg), std::string::npos);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    for (const char* fuera : {"<link", " src=", "url(", "@import", "<iframe", "<object", "<embed"})
        EXPECT_EQ(html.find(fuera), std::string::npos) << fuera;
    for (std::size_t h = html.find("href=\""); h != std::string::npos; h = html.find("href=\"", h + 1))
        EXPECT_EQ(html[h + 6], '#') << html.substr(h, 40);
    EXPECT_EQ(html.find("<script"), html.rfind("<script"));
}

// Every analysis leads with its own deciding figures; the partner figures
// are taken for as many members as a row has.
TEST(PaginaInforme, EachAnalysisLeadsWithItsOwnDecidingFigures) {
    const std::string v = "id_1\tchr_1\tpos_1\tgenotype_1\t", w = "id_2\tchr_2\tpos_2\tgenotype_2\t",
                      x = "id_3\tchr_3\tpos_3\tgenotype_3\t";
    const std::string estudios = "cases_1\tcases_missing_1\tcontrols_1\tcontrols_missing_1\tOR_1\tZ_1\tZ2_1\tp_1\t"
                                 "cases_2\tcases_missing_2\tcontrols_2\tcontrols_missing_2\tOR_2\tZ_2\tZ2_2\tp_2\t";
    const struct {
        const char* que;
        std::string cabecera;
        bool veredicto;
        std::vector<std::string> cabezas;
    } kCasos[] = {
        {"single variables with permutations", "rank\trecord\t" + v + estudios + "min_Z2\tp_joint\tp_bonferroni\tp_fwer\tp_fwer_ev\tdirection", false,
         {"rank", "id_1", "chr:pos_1", "genotype_1", "min_Z2", "p_fwer", "p_fwer_ev", "direction", "record", "p_joint",
          "p_bonferroni"}},
        {"conditional triples with the noise filter", "rank\trecord\t" + v + w + x + estudios + "min_Z2\tp_joint\tp_bonferroni\tdirection\tfilter", false,
         {"rank", "id_1", "chr:pos_1", "genotype_1", "id_2", "chr:pos_2", "genotype_2", "id_3", "chr:pos_3",
          "genotype_3", "min_Z2", "p_bonferroni", "direction", "record", "p_joint", "filter"}},
        {"pairs with partner figures", "rank\trecord\t" + v + w + estudios + "min_Z2\tp_joint\tp_bonferroni\tp_fwer\tdirection\tp_given_1\tp_given_2\tbeyond", true,
         {"rank", "id_1", "chr:pos_1", "genotype_1", "id_2", "chr:pos_2", "genotype_2", "min_Z2", "p_fwer",
          "p_given_1", "p_given_2", "beyond", "direction", "verdict", "record", "p_joint", "p_bonferroni"}},
        {"chi-square ratio scan", "rank\tid_1\tchr_1\tpos_1\tid_2\tchr_2\tpos_2\tchi2_cases_1\tchi2_controls_1\tratio_1\tmin_ratio", false,
         {"rank", "id_1", "chr:pos_1", "id_2", "chr:pos_2", "min_ratio"}},
        {"model scan", "rank\tid_1\tchr_1\tpos_1\tid_2\tchr_2\tpos_2\tmodel\trisk_genotypes\tcases_outside_1\tOR_1\tchi2_1\tmin_chi2\tfilter", false,
         {"rank", "id_1", "chr:pos_1", "id_2", "chr:pos_2", "min_chi2", "model", "risk_genotypes", "filter"}},
    };
    for (const auto& caso : kCasos) {
        ap::DirectorioTemporal dir;
        const auto columnas = Partir(caso.cabecera, '\t');
        // Each cell holds its column's number, so that a figure shown is known by its place.
        std::string fila;
        for (std::size_t i = 0; i < columnas.size(); ++i) fila += (i ? "\t" : "") + std::to_string(i + 1);
        const auto pagina = LeerFilasPagina(
            PaginaDe(dir, "# trvx report: x\n" + caso.cabecera + "\n" + fila + "\n", 1,
                     caso.veredicto ? std::vector<std::string>{"Nothing."} : std::vector<std::string>{}));
        EXPECT_EQ(pagina.cabezas, caso.cabezas) << caso.que;
        ASSERT_EQ(pagina.filas.size(), 1u) << caso.que;
        const auto numero = [&](const std::string& col) {
            return std::to_string(std::find(columnas.begin(), columnas.end(), col) - columnas.begin() + 1);
        };
        for (const auto& [col, celda] : pagina.filas[0])
            if (col != "verdict" && col.rfind("chr:pos_", 0) != 0) {
                EXPECT_EQ(celda.texto, numero(col)) << caso.que;
            }
        std::size_t deEstudio = 0;
        for (const std::string& col : columnas) {
            const std::size_t barra = col.rfind('_');
            const bool estudio = barra != std::string::npos && barra + 1 < col.size() &&
                                 col.find_first_not_of("0123456789", barra + 1) == std::string::npos &&
                                 col.rfind("id_", 0) != 0 && col.rfind("chr_", 0) != 0 && col.rfind("pos_", 0) != 0 &&
                                 col.rfind("genotype_", 0) != 0 && col.rfind("p_given_", 0) != 0;
            if (!estudio) continue;
            ++deEstudio;
            ASSERT_TRUE(pagina.estudios[0].count(col)) << caso.que << ", " << col;
            EXPECT_EQ(pagina.estudios[0].at(col), numero(col)) << caso.que << ", " << col;
        }
        EXPECT_EQ(pagina.estudios[0].size(), deEstudio) << caso.que;
    }
}

// An imported run: the page tells who the import left out and why, and the
// studies with their sizes, from the import's log.
TEST(PaginaInforme, AnImportedRunShowsWhoWasLeftOut) {
    ap::DirectorioTemporal dir;
    const std::string ejemplo = std::string(TRVX_EJEMPLOS) + "/plink/";
    ASSERT_EQ(ap::EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", ejemplo + "ejemplo", "--within",
                                               ejemplo + "estratos.txt", "--workers", "2", "--out", "run"})
                  .estado,
              0);
    ASSERT_EQ(ap::EjecutarTrvxCon(dir.Ruta(), {"run", "run"}).estado, 0);
    ASSERT_EQ(ap::EjecutarTrvxCon(dir.Ruta(), {"report", "run"}).estado, 0);
    const std::string html = ap::LeerFichero(dir / "run/report.html");
    const std::string registro = ap::LeerFichero(dir / "run/import.log");
    for (const char* linea : {"individuals: 247 in the data, 244 kept", "  left out, phenotype missing: 2",
                              "  left out, no cluster: 1", "studies: 2",
                              "  study 1 (cluster norte): 64 cases, 70 controls", "variants: 40 kept"}) {
        ASSERT_NE(registro.find(std::string(linea) + "\n"), std::string::npos) << linea;
        EXPECT_NE(html.find(std::string(linea) + "\n"), std::string::npos) << linea;
    }
    // What the import read and how the run is set is not who was left out.
    EXPECT_EQ(html.find("run settings:"), std::string::npos);
}

// The variants section: the first rows of report-variants.tsv, each with a
// bar of its partners as long against the largest as its count is.
TEST(PaginaInforme, TheVariantsSectionDrawsThePartnersAsBars) {
    ap::DirectorioTemporal dir;
    std::string variantes = "# trvx report variants: x\n# a variable in many rows may carry an effect of its own\n"
                            "id\tchr\tpos\tresults\tpartners\tbest_min_Z2\n";
    for (int v = 1; v <= 60; ++v)
        variantes += (v == 2 ? std::string("<i>x</i>") : "rs" + std::to_string(v)) + "\t1\t" +
                     std::to_string(v) + "\t" + std::to_string(200 - v) + "\t" + std::to_string(v == 1 ? 80 : 60 - v) +
                     "\t12.5\n";
    ap::EscribirFichero(dir / "variantes.tsv", variantes);
    ap::EscribirFichero(dir / "t.tsv", "# trvx report: x\nrank\tid_1\n1\trs1\n");
    ap::EscribirFichero(dir / "i.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    const trvx::ContenidoPagina c = trvx::LeerContenidoPagina(dir.Ruta() + "/", dir / "t.tsv", 1, dir / "i.svg",
                                                              trvx::VariantesPagina{dir / "variantes.tsv", 60});
    trvx::FicheroSalida f;
    ASSERT_TRUE(f.Abrir(dir / "p.html"));
    trvx::EscribirPaginaInforme(f, c);
    f.Cerrar();
    const std::string html = ap::LeerFichero(dir / "p.html");

    const auto celdas = CeldasVariantes(html);
    ASSERT_EQ(celdas.size(), trvx::kVariantesPagina + 1);
    EXPECT_EQ(celdas[2][0].texto, "<i>x</i>");
    EXPECT_NE(html.find("a variable in many rows may carry an effect of its own"), std::string::npos);
    EXPECT_NE(html.find("The first 50 of 60 variables"), std::string::npos);
    // Bars: 80 is the longest; 58 of 80 is 72.5%.
    EXPECT_NE(html.find("style=\"width:100.0%\"></span>80<"), std::string::npos);
    EXPECT_NE(html.find("style=\"width:72.5%\"></span>58<"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
}

// The rows the verdict names are in the table even past its strongest
// rows, and the verdict links to them; each row has its verdict word, and
// its place, or its variable number where neither is known.
TEST(PaginaInforme, TheVerdictsRowsAreThereAndLinkedWithEveryRowsWord) {
    ap::DirectorioTemporal dir;
    const std::size_t n = trvx::kFilasPagina + 5;
    std::string tsv = "# trvx report: x\nrank\tid_1\tchr_1\tpos_1\tgenotype_1\tid_2\tchr_2\tpos_2\tgenotype_2\t"
                      "Z2_1\tmin_Z2\tp_fwer\tdirection\tp_given_1\tp_given_2\tbeyond\n";
    // Rank: p_fwer, p_given_1, p_given_2, beyond, and the word.
    const std::map<std::size_t, std::vector<std::string>> kFiguras = {
        {1, {"0.01", "0.01", "0.02", "0.02", "beyond either"}},
        {2, {"0.01", "0.9", "0.01", "0.9", "own effect of rs1"}},
        {3, {"0.01", "0.3", "0.6", "0.6", "own effect of 4"}},
        {4, {"0.01", "0.05", "0.0500001", "0.0500001", "own effect of 4"}},
        {5, {"0.05", "NA", "NA", "NA", "not tested"}},
        {6, {"0.06", "NA", "NA", "NA", ""}},
        {7, {"0.01", "nan", "0.01", "NA", ""}},
        {n - 2, {"0.01", "0.05", "0.01", "0.05", "beyond either"}},
    };
    for (std::size_t r = 1; r <= n; ++r) {
        const auto f = kFiguras.count(r) ? kFiguras.at(r) : std::vector<std::string>{"0.5", "NA", "NA", "NA", ""};
        const bool lejana = r == n - 2;
        tsv += std::to_string(r) + "\t" + (lejana ? "rs9" : "rs1") + "\t" + (r == 3 ? "NA\tNA" : "1\t100") +
               "\tAG\t" + (r == 3 || r == 4 ? "4\tNA\tNA" : "rs2\t2\tNA") + "\tGG\t1.5\t1.5\t" + f[0] +
               "\tsame\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\n";
    }
    const std::vector<std::string> veredicto = {
        "8 rows reach the family-wise 5% level (p_fwer <= 0.05).",
        "Of those, 2 rows have beyond <= 0.05, the strongest rs1 AG \xC3\x97 rs2 GG (beyond 0.02).",
        "Of these, 1 row is not explained by either variable alone, the strongest rs9 AG \xC3\x97 rs2 GG."};
    const std::string html = PaginaDe(dir, tsv, n, veredicto);
    const auto pagina = LeerFilasPagina(html);
    ASSERT_EQ(pagina.filas.size(), trvx::kFilasPagina + 1);
    EXPECT_EQ(pagina.anclas.back(), "row-" + std::to_string(n - 2));
    EXPECT_EQ(pagina.filas.back().at("id_1").texto, "rs9");
    EXPECT_NE(html.find("The 1,000 strongest of the 1,005 rows of report.tsv, in rank order, and after them the row "
                        "the verdict names; the rest are in the file."),
              std::string::npos);
    for (std::size_t r = 0; r < pagina.filas.size(); ++r) {
        const std::size_t rango = std::stoul(pagina.filas[r].at("rank").texto);
        const std::string palabra = kFiguras.count(rango) ? kFiguras.at(rango)[4] : "";
        EXPECT_EQ(pagina.filas[r].at("verdict").texto, palabra) << "rank " << rango;
    }
    EXPECT_EQ(pagina.filas[0].at("chr:pos_1").texto, "1:100");
    EXPECT_EQ(pagina.filas[0].at("chr:pos_2").texto, "2:NA");
    EXPECT_EQ(pagina.filas[2].at("chr:pos_1").texto, "NA") << "an id that is not the variable's number";
    EXPECT_EQ(pagina.filas[2].at("chr:pos_2").texto, "4") << "the variable's number";
    // The verdict's text as it is, each row it names followed by its link.
    const std::size_t ini = html.find("id=\"verdict-text\">");
    const std::string texto = html.substr(ini, html.find("</p>", ini) - ini);
    EXPECT_NE(texto.find("the strongest rs1 AG \xC3\x97 rs2 GG <a class=\"a-fila\" href=\"#row-1\">"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("the strongest rs9 AG \xC3\x97 rs2 GG <a class=\"a-fila\" href=\"#row-" +
                         std::to_string(n - 2) + "\">"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("</a> (beyond 0.02)."), std::string::npos) << texto;
}

// Rows beyond either variant take their word from p_add, which comes first
// after the word.
TEST(PaginaInforme, TheWordOfARowBeyondEitherVariantIsP_add) {
    ap::DirectorioTemporal dir;
    std::string tsv = "# trvx report: x\nrank\tid_1\tchr_1\tpos_1\tgenotype_1\tid_2\tchr_2\tpos_2\tgenotype_2\t"
                      "Z2_1\tmin_Z2\tp_fwer\tdirection\tp_given_1\tp_given_2\tbeyond\tp_add\n";
    // Rank: beyond, p_add, and the word.
    const std::vector<std::vector<std::string>> kFiguras = {
        {"0.02", "0.01", "interaction"}, {"0.02", "0.05", "interaction"}, {"0.05", "0.0500001", "two effects"},
        {"0.01", "0.8", "two effects"},  {"0.01", "NA", "beyond either"}, {"0.9", "NA", "own effect of rs1"},
    };
    for (std::size_t r = 0; r < kFiguras.size(); ++r)
        tsv += std::to_string(r + 1) + "\trs1\t1\t100\tAG\trs2\t2\t200\tGG\t1.5\t1.5\t0.01\tsame\t" +
               (r == 5 ? "0.9" : "0.01") + "\t" + kFiguras[r][0] + "\t" + kFiguras[r][0] + "\t" + kFiguras[r][1] + "\n";
    const auto pagina = LeerFilasPagina(PaginaDe(dir, tsv, kFiguras.size(), {"Nothing."}));
    ASSERT_EQ(pagina.filas.size(), kFiguras.size());
    const std::vector<std::string> adelante = {"rank", "id_1", "chr:pos_1", "genotype_1", "id_2", "chr:pos_2",
                                               "genotype_2", "min_Z2", "p_fwer", "p_given_1", "p_given_2", "beyond",
                                               "direction", "verdict", "p_add"};
    ASSERT_GE(pagina.cabezas.size(), adelante.size());
    EXPECT_EQ(std::vector<std::string>(pagina.cabezas.begin(), pagina.cabezas.begin() + 15), adelante);
    for (std::size_t r = 0; r < kFiguras.size(); ++r)
        EXPECT_EQ(pagina.filas[r].at("verdict").texto, kFiguras[r][2]) << "rank " << r + 1;
}

}  // namespace
