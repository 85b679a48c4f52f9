#pragma once
// A run whose report fills its page: more rows than the page holds, and
// variable ids and alleles that are markup if printed as they are.
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe_apoyo.h"

namespace pagina_apoyo {

namespace ap = trvx::apoyo;

constexpr int kVariables = 20;

// Ids that a page must show as text: a tag, a script, an entity already
// written out, quotes that would end an attribute.
inline std::string IdPagina(int v) {
    switch (v) {
        case 1: return "<b>bold</b>";
        case 2: return "a&amp;b \"q\" 'r'";
        case 3: return "<script>document.body.textContent=''</script>";
        case 4: return "x\" onmouseover=\"alert(1)";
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

}  // namespace pagina_apoyo
