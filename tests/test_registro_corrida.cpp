// The run record end to end: what the batch writes in its output directory,
// the runs it keeps from one directory, and the reports it refuses (results
// still being written, left by a run that did not finish, lacking a part, or
// made from other inputs) or reports with their state.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "ModeloImportar.h"
#include "Repartido.h"

namespace {

using namespace trvx::apoyo;

// A pair scan of a few seconds over four ranges: long enough to be met
// running, short enough to be run to its end twice.
void PrepararMedio(const DirectorioTemporal& d) { PrepararRun(d.Ruta(), CasosRun()[0], 4, 600, 200); }
// A triple scan of over a minute, stopped long before its end.
void PrepararLargo(const DirectorioTemporal& d) { PrepararRun(d.Ruta(), CasosRun()[1], 4, 400, 200); }

std::string Registro(const DirectorioTemporal& d, const std::string& nombre = "trvx-run.log") {
    return LeerFichero(d / ("salida/" + nombre));
}

// The state line of the report just written (the line after the first).
std::string LineaEstado(const DirectorioTemporal& d) { return Lineas(LeerFichero(d / "report.tsv")).at(1); }

bool Dice(const Ejecucion& e, const std::string& texto) { return e.errorEstandar.find(texto) != std::string::npos; }

TEST(RegistroCorrida, ARunningScanRefusesASecondRunAPartAndAReportAndEndsAsALoneRun) {
    DirectorioTemporal d, solo;
    PrepararMedio(d);
    PrepararMedio(solo);
    ProcesoLanzado run(d.Ruta(), {BinarioTrvx(), "--max-workers", "2"});
    ASSERT_TRUE(EsperarTrabajadores(run, 1));
    const std::string pid = "pid " + std::to_string(run.Pid());
    // A refused run prints its loading line and nothing of its parameters;
    // a refused report prints nothing.
    struct Caso {
        const char* args;
        const char* dice;
        const char* salida;
    };
    const Caso casos[] = {
        {"", "/salida/ is in use by another trvx run (host ", "Cargando datos entrada\n"},
        {"--part 1/2", "/salida/ is in use by another trvx run (trvx-run.log: host ", "Cargando datos entrada\n"},
        {"report", "/salida/ is still being written by a trvx run (trvx-run.log: pid ", ""},
        {"report --unfinished", "/salida/ is still being written by a trvx run (trvx-run.log: pid ", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args);
        const Ejecucion e = EjecutarTrvxLinea(d, c.args);
        EXPECT_EQ(e.estado, 1);
        EXPECT_TRUE(Dice(e, c.dice)) << e.errorEstandar;
        EXPECT_TRUE(Dice(e, pid)) << e.errorEstandar;
        EXPECT_EQ(e.salidaEstandar, c.salida) << "a refused run is refused before its echo";
    }
    ASSERT_EQ(run.Esperar(), 0) << LeerFichero(d / ".stderr");
    ASSERT_EQ(EjecutarTrvx(solo.Ruta()).estado, 0);
    // The refused runs touched nothing: the files are a lone run's.
    EXPECT_EQ(ArbolFicheros(d / "salida"), ArbolFicheros(solo / "salida"));
    EXPECT_FALSE(Existe(d / "salida/trvx-run.part-1-of-2.log"));
    EXPECT_FALSE(Existe(d / "report.tsv"));
    const auto l = Lineas(Registro(d));
    EXPECT_EQ(l.front(), "trvx run record 1");
    EXPECT_NE(std::find(l.begin(), l.end(), "pid: " + std::to_string(run.Pid())), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "workers: 4 in all; this part runs: 1 2 3 4"), l.end());
    for (const char* k : {"1", "2", "3", "4"})
        EXPECT_NE(std::find(l.begin(), l.end(), std::string("worker ") + k + " finished"), l.end()) << k;
    EXPECT_EQ(l.back(), "finished");
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    EXPECT_EQ(LineaEstado(d), "# run state: finished");
}

// A stopped and a killed driver: the report refuses either, saying how it
// ended and which workers did not finish; --unfinished reports it all the
// same, with that warning in report.tsv and at the top of report.html.
TEST(RegistroCorrida, AStoppedOrKilledRunIsRefusedAndReportedWithUnfinished) {
    HacerseRecolector();
    struct Caso {
        int senal;
        const char* fin;  // the record's last line, "" for none
        std::string dice;
    };
    const std::string pendientes = "; workers 1, 2, 3, 4 of it did not finish";
    const Caso casos[] = {
        {SIGTERM, "stopped by SIGTERM", "the run was stopped by SIGTERM" + pendientes},
        {SIGINT, "stopped by SIGINT", "the run was stopped by SIGINT" + pendientes},
        {SIGKILL, "", "the run was killed: its record has no end line and no process holds it" + pendientes},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(strsignal(c.senal));
        DirectorioTemporal d;
        PrepararLargo(d);
        ProcesoLanzado run(d.Ruta(), {BinarioTrvx(), "--max-workers", "4"});
        ASSERT_TRUE(EsperarTrabajadores(run, 4));
        run.Senal(c.senal);
        EXPECT_NE(run.Esperar(), 0);
        const auto restos = HuerfanosVivos(20);
        EXPECT_TRUE(restos.empty()) << restos.size() << " workers outlived their driver";
        for (pid_t p : restos) ::kill(p, SIGKILL);
        const auto l = Lineas(Registro(d));
        EXPECT_EQ(l.back(), *c.fin ? c.fin : "workers: 4 in all; this part runs: 1 2 3 4");

        const Ejecucion e = EjecutarTrvxLinea(d, "report");
        EXPECT_EQ(e.estado, 1);
        EXPECT_TRUE(Dice(e, "/salida/ are not whole: " + c.dice + " (--unfinished reports them all the same)"))
            << e.errorEstandar;
        EXPECT_FALSE(Existe(d / "report.tsv"));
        const Ejecucion u = EjecutarTrvxLinea(d, "report --unfinished");
        ASSERT_EQ(u.estado, 0) << u.errorEstandar;
        EXPECT_EQ(LineaEstado(d), "# unfinished run: " + c.dice);
        const std::string html = LeerFichero(d / "report.html");
        const auto aviso = html.find("id=\"unfinished\"");
        ASSERT_NE(aviso, std::string::npos);
        EXPECT_LT(aviso, html.find("<section id=\"run\">")) << "the warning is not at the top";
        EXPECT_NE(html.find("unfinished run: " + c.dice, aviso), std::string::npos);
    }
}

// The results belong to the inputs the record names: DatosEntrada.txt by
// content (restored, it reads as before), a study file by size and time
// (written again with the same bytes, it is another file).
TEST(RegistroCorrida, ResultsOfOtherInputsAreRefusedNamingTheFile) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 3);
    ASSERT_EQ(EjecutarTrvx(d.Ruta()).estado, 0);
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    const std::string parametros = LeerFichero(d / "DatosEntrada.txt");
    EscribirFichero(d / "DatosEntrada.txt", parametros + "\n");
    for (const char* opcion : {"", " --unfinished"}) {
        const Ejecucion e = EjecutarTrvxLinea(d, std::string("report") + opcion);
        EXPECT_EQ(e.estado, 1) << opcion;
        EXPECT_TRUE(Dice(e, "/salida/ belong to other inputs: DatosEntrada.txt changed since the run record was "
                            "written (recorded \"parameters "))
            << e.errorEstandar;
    }
    EscribirFichero(d / "DatosEntrada.txt", parametros);
    EXPECT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    EscribirFichero(d / "entrada/C2.txt", LeerFichero(d / "entrada/C2.txt"));
    const Ejecucion e = EjecutarTrvxLinea(d, "report");
    EXPECT_EQ(e.estado, 1);
    EXPECT_TRUE(Dice(e, "/entrada/C2.txt changed since the run record was written")) << e.errorEstandar;
}

// Parts: a missing part is named; the set whole is reported as finished and
// its files are a lone run's. A part and a lone run, or parts of two
// counts, leave one consistent set of records.
TEST(RegistroCorrida, PartsAreReportedOnlyWholeAndRunsOfAnotherShapeTakeTheDirectory) {
    DirectorioTemporal d, solo;
    PrepararRun(d.Ruta(), CasosRun()[2], 6);
    PrepararRun(solo.Ruta(), CasosRun()[2], 6);
    ASSERT_EQ(EjecutarTrvx(solo.Ruta()).estado, 0);
    for (const char* p : {"--part 1/3", "--part 3/3"}) ASSERT_EQ(EjecutarTrvxLinea(d, p).estado, 0) << p;
    const Ejecucion e = EjecutarTrvxLinea(d, "report");
    EXPECT_EQ(e.estado, 1);
    EXPECT_TRUE(Dice(e, "are not whole: part 2 of 3 has no record: it never ran here (--unfinished")) << e.errorEstandar;
    ASSERT_EQ(EjecutarTrvxLinea(d, "report --unfinished").estado, 0);
    EXPECT_EQ(LineaEstado(d), "# unfinished run: part 2 of 3 has no record: it never ran here");
    ASSERT_EQ(EjecutarTrvxLinea(d, "--part 2/3").estado, 0);
    EXPECT_EQ(ArbolFicheros(d / "salida"), ArbolFicheros(solo / "salida"));
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    EXPECT_EQ(LineaEstado(d), "# run state: finished, all 3 parts");

    // A lone run takes the directory from the parts, a part of another
    // count from the lone run.
    ASSERT_EQ(EjecutarTrvx(d.Ruta()).estado, 0);
    EXPECT_FALSE(Existe(d / "salida/trvx-run.part-1-of-3.log"));
    ASSERT_EQ(EjecutarTrvxLinea(d, "--part 1/2").estado, 0);
    EXPECT_FALSE(Existe(d / "salida/trvx-run.log"));
    EXPECT_TRUE(Dice(EjecutarTrvxLinea(d, "report"), "part 2 of 2 has no record"));
}

TEST(RegistroCorrida, ALoneRunBesideARunningPartIsRefused) {
    DirectorioTemporal d;
    PrepararMedio(d);
    ProcesoLanzado parte(d.Ruta(), {BinarioTrvx(), "--part", "1/2", "--max-workers", "1"});
    ASSERT_TRUE(EsperarTrabajadores(parte, 1));
    for (const char* args : {"", "--part 1/3"}) {
        const Ejecucion e = EjecutarTrvxLinea(d, args);
        EXPECT_EQ(e.estado, 1) << args;
        EXPECT_TRUE(Dice(e, "is in use by another trvx run (trvx-run.part-1-of-2.log: host ")) << e.errorEstandar;
        EXPECT_TRUE(Dice(e, "pid " + std::to_string(parte.Pid()))) << e.errorEstandar;
    }
    // The part's sibling may run beside it.
    EXPECT_EQ(EjecutarTrvxLinea(d, "--part 2/2 --max-workers 1").estado, 0);
    parte.Senal(SIGKILL);
    parte.Esperar();
}

// Without a record the report is written as before, its state unknown; a
// directory that was imported and never run is refused.
TEST(RegistroCorrida, ADirectoryWithoutARecordOrNeverRun) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 3);
    ASSERT_EQ(EjecutarTrvx(d.Ruta()).estado, 0);
    std::remove((d / "salida/trvx-run.log").c_str());
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    EXPECT_EQ(LineaEstado(d), "# run state unknown: " + d.Ruta() +
                                  "/salida/ holds no run record (results of a run from before run records, or put "
                                  "there by hand)");

    DirectorioTemporal i;
    std::mt19937_64 azar(5);
    std::vector<FilaFam> fam;
    for (int k = 0; k < 40; ++k) fam.push_back({"f", "i" + std::to_string(k), k % 2 ? "2" : "1"});
    EscribirConjuntoPlink(i / "d", MatrizAleatoria(azar, 6, 40), fam);
    ASSERT_EQ(EjecutarTrvxCon(i.Ruta(), {"import", "--bfile", "d", "--out", "run"}).estado, 0);
    const Ejecucion e = EjecutarTrvxCon(i.Ruta(), {"report", "run"});
    EXPECT_EQ(e.estado, 1);
    EXPECT_TRUE(Dice(e, "run/ was imported and not run yet: run it first (trvx run run/)")) << e.errorEstandar;
    EXPECT_EQ(e.salidaEstandar.find("result records"), std::string::npos);
    ASSERT_EQ(EjecutarTrvxCon(i.Ruta(), {"run", "run"}).estado, 0);
    EXPECT_EQ(EjecutarTrvxCon(i.Ruta(), {"report", "run"}).estado, 0);
}

}  // namespace
