// The run record on a file system that cannot lock (a cluster file system
// mounted without locks, old NFS), end to end: the real trvx with a flock
// that refuses every lock as such a file system does, loaded with
// LD_PRELOAD (tests/sin_cerrojo). The run warns and goes on, its record
// says that it holds no lock, the report of a record without an end line
// cannot tell a killed run from one running elsewhere, and a second run is
// not stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "ModeloImportar.h"
#include "Repartido.h"

#ifndef TRVX_FLOCK_RECHAZADO
#define TRVX_FLOCK_RECHAZADO ""
#endif

namespace {

using namespace trvx::apoyo;

// A refusal of the file system, by the name the library reads and errno.
struct Rechazo {
    const char* nombre;
    int error;
};
constexpr Rechazo kRechazos[] = {{"ENOSYS", ENOSYS}, {"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP}};

// The environment of a trvx on such a file system. Under AddressSanitizer
// a preloaded library comes before its runtime, which it refuses unless told
// not to check; any options already set are kept.
std::vector<std::pair<std::string, std::string>> EntornoSinCerrojo(const Rechazo& r) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string opciones = asan && *asan ? std::string(asan) + ":" : "";
    return {{"LD_PRELOAD", TRVX_FLOCK_RECHAZADO},
            {"TRVX_PRUEBA_FLOCK", r.nombre},
            {"ASAN_OPTIONS", opciones + "verify_asan_link_order=0"}};
}

std::string Citar(const std::string& t) { return "'" + t + "'"; }

// trvx with `argumentos` (a line as the shell reads it) in `d`, on a file
// system that refuses locks with `r`. Its outputs are caught in `aparte`
// when given, so as not to take those of a run in the background in `d`.
Ejecucion SinCerrojo(const DirectorioTemporal& d, const Rechazo& r, const std::string& argumentos = "",
                     const DirectorioTemporal* aparte = nullptr) {
    std::string orden = "cd " + Citar(d.Ruta()) + " && env";
    for (const auto& [nombre, valor] : EntornoSinCerrojo(r)) orden += " " + nombre + "=" + Citar(valor);
    Ejecucion e = EjecutarEn((aparte ? *aparte : d).Ruta(), orden + " " + Citar(BinarioTrvx()) + " " + argumentos);
    // The dynamic loader leaves out a library it cannot load, and says so.
    EXPECT_EQ(e.errorEstandar.find("cannot be preloaded"), std::string::npos)
        << "the flock library was not loaded: " << e.errorEstandar;
    return e;
}

// The same started in the background.
std::unique_ptr<ProcesoLanzado> LanzarSinCerrojo(const DirectorioTemporal& d, const Rechazo& r,
                                                 const std::vector<std::string>& argv) {
    const auto entorno = EntornoSinCerrojo(r);
    return std::make_unique<ProcesoLanzado>(d.Ruta(), argv, [entorno] {
        for (const auto& [nombre, valor] : entorno)
            if (::setenv(nombre.c_str(), valor.c_str(), 1) != 0) return false;
        return true;
    });
}

bool Dice(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Standard output with its time stamps (the start and the end of a run) left out.
std::string SinFechas(const std::string& s) {
    static const std::regex kFecha("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(s, kFecha, "<time>");
}

// The header of a record's lines up to "inputs:", without the lines that
// name the process and its time.
std::vector<std::string> Cabecera(const std::vector<std::string>& l) {
    std::vector<std::string> r;
    for (const std::string& x : l) {
        if (x == "inputs:") break;
        if (x.rfind("pid: ", 0) != 0 && x.rfind("started: ", 0) != 0) r.push_back(x);
    }
    return r;
}

// The lines after the header's "end", sorted.
std::vector<std::string> Cuerpo(const std::vector<std::string>& l) {
    const auto fin = std::find(l.begin(), l.end(), "end");
    std::vector<std::string> r(fin == l.end() ? l.end() : fin + 1, l.end());
    std::sort(r.begin(), r.end());
    return r;
}

// The state line of the report just written (the line after the first).
std::string LineaEstado(const DirectorioTemporal& d) { return Lineas(LeerFichero(d / "report.tsv")).at(1); }

// The warning of a run on such a file system, for record `registro`.
std::string Aviso(const std::string& registro, const Rechazo& r) {
    return "trvx: warning: cannot lock " + registro + " (the file system refused it: " + std::strerror(r.error) +
           "); a second run of this directory will not be stopped\n";
}

class RegistroSinCerrojo : public ::testing::Test {
protected:
    void SetUp() override {
        // A library that is not there is left out by the dynamic loader
        // with a message, and the runs would take their locks.
        ASSERT_TRUE(*TRVX_FLOCK_RECHAZADO) << "the test build names no flock library";
        ASSERT_TRUE(Existe(TRVX_FLOCK_RECHAZADO)) << TRVX_FLOCK_RECHAZADO << " is missing: build the tests again";
    }
};

// Each refusal: the run ends as a run with locks does, with the same result
// files and standard output, the warning on standard error and a record
// that says it held no lock; its report passes, read where locks fail or
// where they work.
TEST_F(RegistroSinCerrojo, ARunThatCannotLockWarnsAndWritesWhatARunWithLocksWrites) {
    DirectorioTemporal con;
    PrepararRun(con.Ruta(), CasosRun()[0], 3);
    const Ejecucion referencia = EjecutarTrvx(con.Ruta());
    ASSERT_EQ(referencia.estado, 0) << referencia.errorEstandar;
    const auto lineasCon = Lineas(LeerFichero(con / "salida/trvx-run.log"));
    for (const Rechazo& r : kRechazos) {
        SCOPED_TRACE(r.nombre);
        DirectorioTemporal d;
        PrepararRun(d.Ruta(), CasosRun()[0], 3);
        const Ejecucion e = SinCerrojo(d, r);
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const std::string registro = d / "salida/trvx-run.log";
        EXPECT_EQ(e.errorEstandar, Aviso(registro, r) + referencia.errorEstandar);
        EXPECT_EQ(SinFechas(e.salidaEstandar), SinFechas(referencia.salidaEstandar));
        EXPECT_EQ(ArbolFicheros(d / "salida"), ArbolFicheros(con / "salida"));

        // The record: a lock line after the part, the rest as a run with
        // locks writes it (the lines of the workers in the order they ended).
        auto l = Lineas(LeerFichero(registro));
        const auto parte = std::find(l.begin(), l.end(), "part: whole run");
        ASSERT_NE(parte, l.end());
        ASSERT_NE(parte + 1, l.end());
        EXPECT_EQ(parte[1], std::string("lock: none, the file system refused it: ") + std::strerror(r.error));
        l.erase(parte + 1);
        EXPECT_EQ(l.back(), "finished");
        EXPECT_EQ(Cabecera(l), Cabecera(lineasCon));
        EXPECT_EQ(Cuerpo(l), Cuerpo(lineasCon));

        for (const bool cerrojos : {false, true}) {
            SCOPED_TRACE(cerrojos ? "report where locks work" : "report where locks fail");
            const Ejecucion i = cerrojos ? EjecutarTrvxLinea(d, "report") : SinCerrojo(d, r, "report");
            ASSERT_EQ(i.estado, 0) << i.errorEstandar;
            EXPECT_EQ(LineaEstado(d), "# run state: finished");
        }
    }
}

// A driver killed outright leaves a record without an end line that no
// lock tells from a run still going on elsewhere: the report refuses it
// saying both, and --unfinished reports it all the same.
TEST_F(RegistroSinCerrojo, AKilledRunIsRefusedAsStillRunningElsewhereOrKilled) {
    HacerseRecolector();
    const Rechazo& r = kRechazos[1];
    DirectorioTemporal d;
    // A triple scan of over a minute, killed long before its end.
    PrepararRun(d.Ruta(), CasosRun()[1], 4, 400, 200);
    auto run = LanzarSinCerrojo(d, r, {BinarioTrvx(), "--max-workers", "4"});
    ASSERT_TRUE(EsperarTrabajadores(*run, 4));
    run->Senal(SIGKILL);
    EXPECT_EQ(run->Esperar(), 128 + SIGKILL);
    const auto restos = HuerfanosVivos(20);
    EXPECT_TRUE(restos.empty()) << restos.size() << " workers outlived their driver";
    for (pid_t p : restos) ::kill(p, SIGKILL);
    EXPECT_EQ(LeerFichero(d / ".stderr"), Aviso(d / "salida/trvx-run.log", r));
    const auto l = Lineas(LeerFichero(d / "salida/trvx-run.log"));
    EXPECT_NE(std::find(l.begin(), l.end(), std::string("lock: none, the file system refused it: ") +
                                                std::strerror(r.error)),
              l.end());
    EXPECT_EQ(l.back(), "workers: 4 in all; this part runs: 1 2 3 4");

    const std::string dice =
        "the run has no end line: still running elsewhere, or killed; workers 1, 2, 3, 4 of it did not finish";
    for (const bool cerrojos : {false, true}) {
        SCOPED_TRACE(cerrojos ? "report where locks work" : "report where locks fail");
        const auto informe = [&](const std::string& args) {
            return cerrojos ? EjecutarTrvxLinea(d, args) : SinCerrojo(d, r, args);
        };
        const Ejecucion e = informe("report");
        EXPECT_EQ(e.estado, 1);
        EXPECT_TRUE(
            Dice(e.errorEstandar, "/salida/ are not whole: " + dice + " (--unfinished reports them all the same)"))
            << e.errorEstandar;
        EXPECT_FALSE(Existe(d / "report.tsv"));
        const Ejecucion u = informe("report --unfinished");
        ASSERT_EQ(u.estado, 0) << u.errorEstandar;
        EXPECT_EQ(LineaEstado(d), "# unfinished run: " + dice);
        std::remove((d / "report.tsv").c_str());
    }
}

// Nothing stops a second run of the directory: it starts and ends beside
// the first, each warning that it could not lock; the record they share
// holds whole lines of both (the second's header has another length than the
// first's, so that a write at a stale offset would cut them), and once both
// have finished it says so.
TEST_F(RegistroSinCerrojo, ASecondRunBesideARunningOneIsNotStopped) {
    const Rechazo& r = kRechazos[1];
    DirectorioTemporal d, aparte;
    // A pair scan of a few seconds.
    PrepararRun(d.Ruta(), CasosRun()[0], 4, 600, 200);
    const std::string registro = d / "salida/trvx-run.log";
    auto run = LanzarSinCerrojo(d, r, {BinarioTrvx(), "--max-workers", "2"});
    ASSERT_TRUE(EsperarTrabajadores(*run, 1));

    const Ejecucion i = SinCerrojo(d, r, "report", &aparte);
    EXPECT_EQ(i.estado, 1);
    EXPECT_TRUE(
        Dice(i.errorEstandar, "/salida/ are not whole: the run has no end line: still running elsewhere, or killed"))
        << i.errorEstandar;
    ASSERT_FALSE(run->Terminado()) << "the first run ended before the second started";
    const Ejecucion e = SinCerrojo(d, r, "", &aparte);
    EXPECT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(e.errorEstandar, Aviso(registro, r));
    ASSERT_EQ(run->Esperar(), 0) << LeerFichero(d / ".stderr");
    EXPECT_EQ(LeerFichero(d / ".stderr"), Aviso(registro, r));
    EXPECT_EQ(SinFechas(e.salidaEstandar), SinFechas(LeerFichero(d / ".stdout")));

    // The second run emptied the record and wrote its header; the lines of
    // both follow, each whole, the last one "finished".
    const std::string texto = LeerFichero(registro);
    EXPECT_EQ(texto.find('\0'), std::string::npos) << "the record has a hole";
    const auto l = Lineas(texto);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), "trvx run record 1");
    EXPECT_EQ(std::count(l.begin(), l.end(), "trvx run record 1"), 1);
    EXPECT_EQ(l.at(1), "command: " + BinarioTrvx()) << "the header is not the second run's";
    EXPECT_EQ(std::count(l.begin(), l.end(), "finished"), 2) << "the end line of a run is lost";
    const auto fin = std::find(l.begin(), l.end(), "end");
    ASSERT_NE(fin, l.end());
    std::vector<std::string> cuerpo(fin + 1, l.end());
    ASSERT_FALSE(cuerpo.empty());
    EXPECT_EQ(cuerpo.front(), "workers: 4 in all; this part runs: 1 2 3 4");
    EXPECT_EQ(cuerpo.back(), "finished");
    const std::vector<std::string> enteras = {"workers: 4 in all; this part runs: 1 2 3 4", "worker 1 finished",
                                              "worker 2 finished", "worker 3 finished", "worker 4 finished",
                                              "finished"};
    for (const std::string& x : cuerpo)
        EXPECT_NE(std::find(enteras.begin(), enteras.end(), x), enteras.end()) << "a line cut or overwritten: " << x;
    for (const std::string& x : enteras) EXPECT_NE(std::find(cuerpo.begin(), cuerpo.end(), x), cuerpo.end()) << x;
    ASSERT_EQ(SinCerrojo(d, r, "report").estado, 0);
    EXPECT_EQ(LineaEstado(d), "# run state: finished");
}

}  // namespace
