// A run directory written by `trvx import` analysed by trvx: the same results
// as study files written by hand, padding of unequal strata that changes no
// figure, and the shipped example's planted pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "ModeloImportar.h"
#include "control/ParametrosEntrada.h"

using namespace trvx;
using namespace trvx::apoyo;
namespace fs = std::filesystem;

namespace {

// Two strata of unequal size with a pair (variables 2 and 5, groups 3 and
// 1) carried by most cases, so that a hard pair scan finds something.
Datos DatosConPar() {
    std::vector<std::string> clusters;
    std::string fenotipos;
    for (int i = 0; i < 70; ++i) {
        clusters.push_back(i % 7 < 2 ? "chico" : "grande");
        fenotipos += i % 3 == 0 ? '2' : '1';
    }
    Datos d = DatosAleatorios(17, 8, clusters, fenotipos);
    for (std::size_t i = 0; i < d.fam.size(); ++i)
        if (d.fam[i].fenotipo == "2" && i % 4 != 1) {
            d.codigos[1][i] = '3';
            d.codigos[4][i] = '1';
        }
    return d;
}

std::vector<std::string> ArgsImportar(const std::string& out, const std::string& cluster, const std::string& cf) {
    return {"import", "--bfile", "p", "--within", cluster, "--filter-controls", cf, "--workers", "2",
            "--threshold", "3.84", "--out", out};
}

void PrepararConPar(const DirectorioTemporal& dir, const Datos& d) {
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    EscribirFichero(dir / "w.txt", TextoClusters(d, {"chico", "grande"}));
    EscribirFichero(dir / "chico.txt", TextoClusters(d, {"chico"}));
    // Filter controls of both strata, and of the small one alone.
    EscribirFichero(dir / "cf.txt", "x I1\nx I8\nx I4\nx I5\nx I10\nx I11\n");
    EscribirFichero(dir / "cf_chico.txt", "x I1\nx I8\n");
}

// Runs the post-hoc mode in `run` on the list `lista` and returns PosHoc.txt.
std::string PosHoc(const std::string& run, const std::string& lista) {
    EscribirFichero(run + "/lista.txt", lista);
    CambiarLinea(run + "/DatosEntrada.txt", 15, "2");
    CambiarLinea(run + "/DatosEntrada.txt", 21, "lista.txt");
    const auto e = EjecutarTrvx(run);
    EXPECT_EQ(e.estado, 0) << e.errorEstandar;
    return LeerFichero(run + "/out/PosHoc.txt");
}

}  // namespace

TEST(Importar, ElEscaneoEnElDirectorioDaLoMismoQueFicherosEscritosAMano) {
    DirectorioTemporal dir;
    const Datos d = DatosConPar();
    PrepararConPar(dir, d);
    const auto e = EjecutarTrvxCon(dir.Ruta(), ArgsImportar("run", "w.txt", "cf.txt"));
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const auto r = EjecutarTrvx(dir / "run");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;

    // The same genotypes written by hand, every study with its own
    // individuals only (trvx reads a short line as missing codes).
    const Grupos g = GruposEsperados(d, {"chico", "grande"}, {"I1", "I8", "I4", "I5", "I10", "I11"});
    DirectorioTemporal mano;
    EscribirEstudios(mano / "entrada", Matrices(d, g.F), Matrices(d, g.C), Matrices(d, g.CF));
    CrearSubdirectoriosSalida(mano / "salida");
    Parametros p;
    p.numVariables = 8;
    p.numEstudios = 2;
    p.nF = static_cast<int>(Mayor(g.F));
    p.nC = static_cast<int>(Mayor(g.C));
    p.nCF = static_cast<int>(Mayor(g.CF));
    p.umbralZ2 = "3.84";
    p.filtro = 1;
    p.numProcesos = 2;
    p.rutaEntrada = mano / "entrada";
    p.rutaSalida = mano / "salida";
    EscribirFichero(mano / "DatosEntrada.txt", TextoDatosEntrada(p));
    const auto m = EjecutarTrvx(mano.Ruta());
    ASSERT_EQ(m.estado, 0) << m.errorEstandar;
    const auto resultados = ArbolFicheros(dir / "run/out");
    EXPECT_EQ(resultados, ArbolFicheros(mano / "salida"));
    EXPECT_NE(LeerFichero(dir / "run/out/Resultados/Res_1.txt").find("2 3 5 1\n"), std::string::npos)
        << "the planted pair is found";
}

TEST(Importar, ElRellenoNoCambiaResultadosNiCifrasPosHoc) {
    DirectorioTemporal dir;
    const Datos d = DatosConPar();
    PrepararConPar(dir, d);
    ASSERT_EQ(EjecutarTrvxCon(dir.Ruta(), ArgsImportar("run", "w.txt", "cf.txt")).estado, 0);
    ASSERT_EQ(EjecutarTrvxCon(dir.Ruta(), ArgsImportar("chico", "chico.txt", "cf_chico.txt")).estado, 0);
    const ParametrosEntrada p = ParametrosDe(dir / "run"), q = ParametrosDe(dir / "chico");
    ASSERT_LT(q.lngNumIndividuosF, p.lngNumIndividuosF) << "study 1 is padded in the two-study run";
    ASSERT_LT(q.lngNumIndividuosC, p.lngNumIndividuosC);

    // More padding: every line 13 missing codes longer, lines 7 to 9 to match.
    fs::copy(dir / "run", dir / "ancho", fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(dir / "ancho/in")) {
        std::string t;
        for (const auto& l : Lineas(LeerFichero(f.path().string()))) t += l + std::string(13, '0') + "\n";
        EscribirFichero(f.path().string(), t);
    }
    for (const std::size_t n : {7u, 8u, 9u})
        CambiarLinea(dir / "ancho/DatosEntrada.txt", n, std::to_string(std::stoi(Lineas(LeerFichero(
                                                           dir / "run/DatosEntrada.txt"))[n - 1]) + 13));
    ASSERT_EQ(EjecutarTrvx(dir / "run").estado, 0);
    ASSERT_EQ(EjecutarTrvx(dir / "ancho").estado, 0);
    EXPECT_EQ(ArbolFicheros(dir / "ancho/out"), ArbolFicheros(dir / "run/out"));

    // Post-hoc figures of every group of three pairs: the same with more
    // padding, and study 1's rows the same as those of its stratum alone.
    const std::string lista = "2 3 5 1\n1 1 4 2\n3 2 8 3\n";
    const std::string ph = PosHoc(dir / "run", lista);
    EXPECT_EQ(PosHoc(dir / "ancho", lista), ph);
    std::string estudio1;
    for (const auto& l : Lineas(ph))
        if (l.find("(G1) ") != std::string::npos || l.find("(FR G1) ") != std::string::npos) estudio1 += l + "\n";
    const std::string solo = PosHoc(dir / "chico", lista);
    EXPECT_EQ(solo.substr(solo.find('\n', solo.find('\n') + 1) + 1), estudio1);
    EXPECT_EQ(Lineas(estudio1).size(), 3u * 9u * 2u);
}

TEST(Importar, ElEjemploPlinkEncuentraSuParSembrado) {
    DirectorioTemporal dir;
    const std::string ejemplo = std::string(TRVX_EJEMPLOS) + "/plink/";
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", ejemplo + "ejemplo", "--within",
                                                ejemplo + "estratos.txt", "--workers", "2", "--out", "run"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    ASSERT_EQ(EjecutarTrvx(dir / "run").estado, 0);
    std::string resultados;
    for (const auto& [ruta, texto] : ArbolFicheros(dir / "run/out/Resultados")) resultados += texto;
    EXPECT_EQ(resultados, "7 3 23 1\n");
    const auto variables = Lineas(LeerFichero(dir / "run/variables.tsv"));
    EXPECT_EQ(variables.at(7).substr(0, 9), "7\trs1007\t");
    EXPECT_EQ(variables.at(23).substr(0, 10), "23\trs1023\t");
}
