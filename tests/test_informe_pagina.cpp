// report.html read as text: the strongest rows with every column of
// report.tsv in rank order (as a reader without scripts sees them), ids and
// alleles that are markup shown as text, nothing fetched from outside, and
// the import's account of who was left out.
#include <gtest/gtest.h>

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

// The text that a browser shows for escaped markup.
std::string Desescapar(std::string s) {
    const std::pair<const char*, const char*> kRef[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [ref, c] : kRef)
        for (std::size_t i = 0; (i = s.find(ref, i)) != std::string::npos; i += std::string(c).size())
            s.replace(i, std::string(ref).size(), c);
    return s;
}

// The cells of a table of the page: per row (the head first), the text of
// each <th> or <td> with its markup removed and its references resolved.
std::vector<std::vector<std::string>> Celdas(const std::string& html, const std::string& id) {
    std::vector<std::vector<std::string>> filas;
    const std::size_t ini = html.find("id=\"" + id + "\"");
    const std::size_t fin = html.find("</table>", ini);
    if (ini == std::string::npos || fin == std::string::npos) return filas;
    for (std::size_t i = html.find("<tr>", ini); i < fin; i = html.find("<tr>", i + 1)) {
        const std::size_t finFila = html.find("</tr>", i);
        filas.emplace_back();
        for (std::size_t c = html.find("<t", i + 4); c < finFila; c = html.find("<t", c + 1)) {
            const std::size_t abre = html.find('>', c) + 1;
            const std::size_t cierra = html.find("</t", abre);
            std::string texto = html.substr(abre, cierra - abre);
            for (std::size_t a; (a = texto.find('<')) != std::string::npos;)
                texto.erase(a, texto.find('>', a) + 1 - a);
            filas.back().push_back(Desescapar(texto));
            c = cierra;
        }
    }
    return filas;
}

TEST(PaginaInforme, HoldsTheStrongestRowsWithEveryColumnInRankOrderAsText) {
    CorridaPagina run;
    ASSERT_EQ(run.Ejecutar(), "");
    const Informe inf = run.Tabla();
    ASSERT_GT(inf.filas.size(), trvx::kFilasPagina) << "the run must hold more rows than the page";
    const std::string html = ap::LeerFichero(run.Html());

    const auto celdas = Celdas(html, "rows");
    ASSERT_EQ(celdas.size(), trvx::kFilasPagina + 1);
    EXPECT_EQ(celdas[0], inf.columnas);
    bool hostil = false;
    for (std::size_t r = 0; r < trvx::kFilasPagina; ++r) {
        const auto& fila = celdas[r + 1];
        ASSERT_EQ(fila.size(), inf.columnas.size()) << "row " << r + 1;
        for (std::size_t k = 0; k < fila.size(); ++k)
            ASSERT_EQ(fila[k], inf.filas[r].at(inf.columnas[k])) << "row " << r + 1 << ", " << inf.columnas[k];
        hostil = hostil || fila[inf.columnas.size() > 2 ? 2 : 0].find('<') != std::string::npos;
    }
    EXPECT_TRUE(hostil) << "an id with markup is among the rows shown";

    // The variables behind the rows: report-variants.tsv as it is, hostile ids included.
    const Informe var = LeerInforme(run.dir / "report-variants.tsv");
    const auto celdasVar = Celdas(html, "variants-table");
    ASSERT_EQ(celdasVar.size(), var.filas.size() + 1);
    EXPECT_EQ(celdasVar[0], var.columnas);
    for (std::size_t r = 0; r < var.filas.size(); ++r)
        for (std::size_t k = 0; k < var.columnas.size(); ++k)
            EXPECT_EQ(celdasVar[r + 1].at(k), var.filas[r].at(var.columnas[k])) << "variable row " << r + 1;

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

    // Self-contained: the picture inline, one script of its own, nothing fetched.
    const std::string svg = ap::LeerFichero(run.dir / "report.svg");
    const std::string cuerpoSvg = svg.substr(svg.find("<svg"));
    EXPECT_NE(html.find(cuerpoSvg), std::string::npos);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    for (const char* fuera : {"<link", " src=", "href=", "url(", "@import", "<iframe", "<object", "<embed"})
        EXPECT_EQ(html.find(fuera), std::string::npos) << fuera;
    EXPECT_EQ(html.find("<script"), html.rfind("<script"));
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

    const auto celdas = Celdas(html, "variants-table");
    ASSERT_EQ(celdas.size(), trvx::kVariantesPagina + 1);
    EXPECT_EQ(celdas[2][0], "<i>x</i>");
    EXPECT_NE(html.find("a variable in many rows may carry an effect of its own"), std::string::npos);
    EXPECT_NE(html.find("The first 50 of 60 variables"), std::string::npos);
    // Bars: 80 is the longest; 58 of 80 is 72.5%.
    EXPECT_NE(html.find("style=\"width:100.0%\"></span>80<"), std::string::npos);
    EXPECT_NE(html.find("style=\"width:72.5%\"></span>58<"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
}

}  // namespace
