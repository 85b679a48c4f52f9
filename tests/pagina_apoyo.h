#pragma once
// A run whose report fills its page: more rows than the page holds, and
// variable ids and alleles that are markup if printed as they are.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe/escritura/PaginaInforme.h"
#include "informe_apoyo.h"
#include "salida/FicheroSalida.h"

namespace pagina_apoyo {

namespace ap = trvx::apoyo;

constexpr int kVariables = 20;

// Ids that a page must show as text: a tag, a script, an entity already
// written out, quotes that would end an attribute; two long ones that only
// their ends tell apart.
inline std::string IdPagina(int v) {
    switch (v) {
        case 1: return "<b>bold</b>";
        case 2: return "a&amp;b \"q\" 'r'";
        case 3: return "<script>document.body.textContent=''</script>";
        case 4: return "x\" onmouseover=\"alert(1)";
        // Longer than the page shows whole, alike in their first 20 characters.
        case 5: return "chr1_000001005_A_G_version_b";
        case 6: return "chr1_000001005_A_G_version_a";
        default: return "rs" + std::to_string(1000 + v);
    }
}

// A pair scan at threshold 0 over random studies (every genotype group of
// every pair passes, 9 rows per pair, 1710 rows), then its report.
struct CorridaPagina {
    ap::DirectorioTemporal dir;

    CorridaPagina() {
        std::mt19937_64 azar(5);
        std::vector<ap::Matriz> F, C;
        for (int s = 0; s < 2; ++s) {
            F.push_back(ap::MatrizAleatoria(azar, kVariables, 30));
            C.push_back(ap::MatrizAleatoria(azar, kVariables, 30));
        }
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        ap::Parametros p;
        p.numVariables = kVariables;
        p.orden = 1;
        p.numEstudios = 2;
        p.nF = p.nC = p.nCF = 30;
        p.umbralZ2 = "0";
        p.numProcesos = 2;
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
        std::string t = "variable\tid\tchr\tpos\tallele1\tallele2\n";
        for (int v = 1; v <= kVariables; ++v)
            t += std::to_string(v) + "\t" + IdPagina(v) + "\t" + (v <= 10 ? "1" : "2") + "\t" +
                 std::to_string(1000 * v) + "\t" + (v == 1 ? "<A>" : "A") + "\t" + (v == 2 ? "C&T" : "G") + "\n";
        ap::EscribirFichero(dir / "variables.tsv", t);
    }
    // Runs the scan and the report; empty when both succeed, else what went wrong.
    std::string Ejecutar() {
        const auto e = ap::EjecutarTrvx(dir.Ruta());
        if (e.estado != 0) return "scan: " + e.errorEstandar;
        const auto r = ap::EjecutarTrvxCon(dir.Ruta(), {"report"});
        if (r.estado != 0) return "report: " + r.errorEstandar;
        return "";
    }
    std::string Html() const { return dir / "report.html"; }
    informe_apoyo::Informe Tabla() const { return informe_apoyo::LeerInforme(dir / "report.tsv"); }
};

// The page drawn from a report.tsv of text `tsv` holding `filas` rows, with
// the verdict's sentences, in `dir`: its markup (p.html there).
inline std::string PaginaDe(const ap::DirectorioTemporal& dir, const std::string& tsv, std::uint64_t filas,
                            const std::vector<std::string>& veredicto = {}) {
    ap::EscribirFichero(dir / "t.tsv", tsv);
    ap::EscribirFichero(dir / "i.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    trvx::ContenidoPagina c = trvx::LeerContenidoPagina(dir.Ruta() + "/", dir / "t.tsv", filas, dir / "i.svg", {});
    c.veredicto = veredicto;
    trvx::FicheroSalida f;
    if (!f.Abrir(dir / "p.html")) return "";
    trvx::EscribirPaginaInforme(f, c);
    f.Cerrar();
    return ap::LeerFichero(dir / "p.html");
}

// The text that a browser shows for escaped markup.
inline std::string Desescapar(std::string s) {
    const std::pair<const char*, const char*> kRef[] = {{"&lt;", "<"},   {"&gt;", ">"},     {"&quot;", "\""},
                                                        {"&#39;", "'"},  {"&#160;", "\xC2\xA0"}, {"&amp;", "&"}};
    for (const auto& [ref, c] : kRef)
        for (std::size_t i = 0; (i = s.find(ref, i)) != std::string::npos; i += std::string(c).size())
            s.replace(i, std::string(ref).size(), c);
    return s;
}

// A cell of the page as read from its markup: its text (tags removed,
// references resolved) and its title.
struct CeldaHtml {
    std::string texto, titulo;
    // What it stands for: the whole text where it shows a cut one.
    const std::string& Entero() const { return titulo.empty() ? texto : titulo; }
};

// The cells <td> and <th> of `html` from `ini` to `fin`, in order; a cell
// holding a table is read as one cell with all its text.
inline std::vector<CeldaHtml> CeldasHtml(const std::string& html, std::size_t ini, std::size_t fin) {
    std::vector<CeldaHtml> r;
    for (std::size_t c = ini; (c = html.find("<t", c)) < fin; ++c) {
        const char tipo = html[c + 2];
        if ((tipo != 'd' && tipo != 'h') || (html[c + 3] != '>' && html[c + 3] != ' ')) continue;
        const std::size_t abre = html.find('>', c) + 1;
        const std::string atributos = html.substr(c, abre - c);
        const std::size_t cierra = html.find(std::string("</t") + tipo + ">", abre);
        std::string texto = html.substr(abre, cierra - abre);
        for (std::size_t a; (a = texto.find('<')) != std::string::npos;) texto.erase(a, texto.find('>', a) + 1 - a);
        CeldaHtml celda{Desescapar(texto), ""};
        if (const std::size_t t = atributos.find(" title=\""); t != std::string::npos)
            celda.titulo = Desescapar(atributos.substr(t + 8, atributos.find('"', t + 8) - t - 8));
        r.push_back(celda);
        c = cierra;
    }
    return r;
}

// The rows' table of the page: its heads, and per row its cells by head and
// the figures of each study under it by their report.tsv names ("cases_1").
struct FilasPagina {
    std::vector<std::string> cabezas;
    std::vector<std::map<std::string, CeldaHtml>> filas;
    std::vector<std::map<std::string, std::string>> estudios;
    std::vector<std::string> anclas;  // each row's id
};

inline FilasPagina LeerFilasPagina(const std::string& html) {
    FilasPagina r;
    const std::size_t ini = html.find("<table class=\"ordenable filas\" id=\"rows\">");
    if (ini == std::string::npos) return r;
    const std::size_t finCabeza = html.find("</thead>", ini);
    for (const CeldaHtml& c : CeldasHtml(html, ini, finCabeza)) r.cabezas.push_back(c.texto);
    const std::size_t fin = html.find("</table>\n</div>", ini);
    for (std::size_t b = html.find("<tbody class=\"fila\"", ini); b < fin;
         b = html.find("<tbody class=\"fila\"", b + 1)) {
        const std::size_t finCuerpo = html.find("</tbody>\n", html.find("</table>", b));
        const std::size_t id = html.find(" id=\"", b);
        r.anclas.push_back(id < html.find('>', b) ? html.substr(id + 5, html.find('"', id + 5) - id - 5) : "");
        const std::size_t finFila = html.find("</tr>", b);
        const auto celdas = CeldasHtml(html, b, finFila);
        auto& fila = r.filas.emplace_back();
        for (std::size_t i = 0; i < celdas.size() && i < r.cabezas.size(); ++i) fila[r.cabezas[i]] = celdas[i];
        auto& estudios = r.estudios.emplace_back();
        const std::size_t t = html.find("<table class=\"estudios\">", finFila);
        if (t > finCuerpo) continue;
        const std::size_t finT = html.find("</table>", t);
        const std::size_t finCabezaT = html.find("</thead>", t);
        std::vector<std::string> figuras;
        for (const CeldaHtml& c : CeldasHtml(html, t, finCabezaT)) figuras.push_back(c.texto);
        const auto cuerpo = CeldasHtml(html, finCabezaT, finT);
        for (std::size_t i = 0; i + figuras.size() <= cuerpo.size(); i += figuras.size())
            for (std::size_t k = 1; k < figuras.size(); ++k)
                estudios[figuras[k] + "_" + cuerpo[i].texto] = cuerpo[i + k].texto;
    }
    return r;
}

}  // namespace pagina_apoyo
