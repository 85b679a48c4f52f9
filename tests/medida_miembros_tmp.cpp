/*
 * Prints measurements for a person to read: how the partner test rates sets with planted effects,
 * and how a long post-hoc list runs under small memory limits. The first test takes its settings
 * from environment variables and, for each seed, builds and scans a set, reports on it and tallies
 * the rows of report.tsv. The second reruns one directory under rising limits and asserts nothing.
 * GoogleTest skips both unless disabled tests are asked for.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "companeros_apoyo.h"
#include "informe_apoyo.h"
#include "miembros_apoyo.h"
using namespace companeros_apoyo;
using namespace informe_apoyo;
using namespace miembros_apoyo;

static int Env(const char* n, int d) { const char* v = std::getenv(n); return v ? std::atoi(v) : d; }
static double EnvD(const char* n, double d) { const char* v = std::getenv(n); return v ? std::atof(v) : d; }

TEST(MedidaMiembros, DISABLED_Planes) {
    const int plan = Env("PLAN", 0), semillas = Env("SEMILLAS", 20), N = Env("N", 19);
    for (int s = 1; s <= semillas; ++s) {
        PlanConjunto p;
        // V must reach the highest planted variable (13 in plan 2), because Sortear indexes the
        // genotypes by it unchecked.
        p.V = Env("V", 16);
        // Plans 0 to 2 need ORDEN at 2: the tallies below read three variables per row.
        p.orden = Env("ORDEN", 2);
        p.semilla = static_cast<unsigned>(s);
        p.casos = p.controles = Env("NI", 300);
        p.umbral = std::getenv("UMBRAL") ? std::getenv("UMBRAL") : "6";
        if (plan == 0) { p.solo = 7; p.oddsSolo = EnvD("ODDS", 4); p.codigoSolo = Env("COD", 3); }
        if (plan == 1) { p.a = 3; p.b = 11; p.oddsInteraccion = EnvD("ODDS", 5); }
        if (plan == 2) { p.tres = {3, 8, 13}; p.oddsTres = EnvD("ODDS", 4); }
        if (plan == 3) { p.solo = 7; p.oddsSolo = 6; p.a = 3; p.b = 11; p.oddsInteraccion = 8; }
        if (plan == 4) { p.solo = 7; p.a = 3; p.b = 11; }
        const ConjuntoCompaneros c(p);
        const auto e = c.Informar({"--partners", std::to_string(N)});
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        const Informe inf = LeerInforme(c.dir / "report.tsv");
        int sig = 0, con = 0, bien = 0; double primero = -1; std::string fila;
        for (const auto& f : inf.filas) {
            if (f.at("beyond") == "NA" && f.at("p_given_1") == "NA") continue;
            ++sig;
            // With rs7 in position 2, member 2 leaves it out, so the minimum is over members 1 and
            // 3. An NA reads as -1 and so never counts as fine.
            if (plan == 0 && Tiene(f, 3, Id(7))) { ++con; bien += MenorCon(f, 3, {Id(7)}) > 0.05; }
            if (plan == 1 && Tiene(f, 3, Id(3)) && Tiene(f, 3, Id(11))) {
                // Only one member holds both ids, the one without the third variable, so q is a
                // single p_given.
                ++con; const double q = MenorCon(f, 3, {Id(3), Id(11)}); bien += q > 0.05;
                if (primero < 0) { primero = q; fila = f.at("rank"); }
            }
            // AG is code 2, the planted codigoTres. The last matching row wins here, whereas plan
            // 1 keeps its first.
            if (plan == 2 && Tiene(f, 3, Id(3)) && Tiene(f, 3, Id(8)) && Tiene(f, 3, Id(13)) &&
                f.at("genotype_1") == "AG" && f.at("genotype_2") == "AG" && f.at("genotype_3") == "AG") {
                primero = Numero(f.at("beyond")); fila = f.at("rank");
            }
        }
        if (std::getenv("MOSTRAR")) {
            std::printf("%s\n", e.salidaEstandar.c_str());
            // cp does not create /tmp/miembros-medida, so it must already exist.
            std::system(("cp -a " + c.dir.Ruta() + " /tmp/miembros-medida/set" + std::to_string(s)).c_str());
        }
        std::printf("seed %d: sig %d, with %d, fine %d, first %g (rank %s), rows %zu\n", s, sig, con, bien, primero,
                    fila.c_str(), inf.filas.size());
        std::fflush(stdout);
    }
}
#include "Apoyo.h"
#include "Limitado.h"
TEST(MedidaMiembros, DISABLED_Limite) {
    namespace ap = trvx::apoyo;
    ap::DirectorioTemporal dir;
    ap::Parametros p;
    p.rutaEntrada = dir / "entrada";
    p.rutaSalida = dir / "salida";
    p.rutaPostHoc = dir / "lista.txt";
    p.numVariables = 2;
    p.numEstudios = 2;
    p.nF = p.nC = p.nCF = 2;
    ap::CrearDirectorio(p.rutaEntrada);
    ap::CrearSubdirectoriosSalida(p.rutaSalida);
    ap::EscribirEstudios(p.rutaEntrada, {{"12", "21"}, {"11", "22"}}, {{"21", "12"}, {"22", "11"}},
                         {{"13", "31"}, {"33", "11"}});
    std::string texto;
    for (int i = 0; i < 300000; ++i) texto += "1 1 2 1\n";
    ap::EscribirFichero(dir / "lista.txt", texto);
    p.origen = 2; p.tipoProceso = 0; p.numModelos = 1;
    ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    // Without the rm, cp would nest the new copy inside an existing one.
    std::system(("rm -rf /tmp/miembros-lim && cp -a " + dir.Ruta() + " /tmp/miembros-lim").c_str());
    for (std::uint64_t mb : {15, 16, 17, 18, 20}) {
        ap::Limites l; l.memoria = mb * ap::kMiB;
        const auto e = ap::EjecutarTrvxLimitado(dir.Ruta(), {}, l);
        std::printf("%d MiB: %d %s\n", (int)mb, e.estado, e.errorEstandar.c_str());
    }
}
