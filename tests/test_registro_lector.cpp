// The run record's reader, its names and its locks, in the process: what a
// record's lines say, and which runs a directory's records let start.
#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "reparto/RegistroCorrida.h"

namespace {

using namespace trvx;
namespace ap = trvx::apoyo;

// Checks how run records are read back, named and locked, without starting the trvx program. The
// text tests append lines to this header and pass the result to InterpretarRegistro; its last line
// names workers 2 and 5, so those are the ones a case can leave pending. The name tests turn a
// ParteRegistro into a file name and back. The lock tests take records with RegistroCorrida::Tomar
// in a temporary directory and look at what is left there.
const std::string kCabecera =
    "trvx run record 1\n"
    "command: trvx --part 2/3\n"
    "host: nodo7\n"
    "pid: 4242\n"
    "started: 2027-01-01 00:00:00 UTC\n"
    "part: 2 of 3\n"
    "NumProcesos: 6\n"
    "inputs:\n"
    "parameters 10 0011223344556677 DatosEntrada.txt\n"
    "study 5 17 entrada/F1.txt\n"
    "end\n"
    "workers: 6 in all; this part runs: 2 5\n";

TEST(RegistroLector, EndLinesWorkersAndACutLastLine) {
    struct Caso {
        const char* nombre;
        std::string cuerpo;
        FinCorrida fin;
        std::vector<std::int32_t> pendientes;
    };
    // The end state and the pending workers are worked out separately. In "stopped", worker 5
    // finished and worker 2 was killed, so 2 stays pending. In "end line cut short", both workers
    // are done, yet "finis" without its newline is no end line. An end line followed by another
    // line no longer counts as the end, but the worker line after it does: worker 2 is taken off
    // and 5 remains.
    const Caso casos[] = {
        {"finished", "worker 5 finished\nworker 2 finished\nfinished\n", FinCorrida::kTerminada, {}},
        {"stopped", "worker 5 finished\nworker 2 was killed by signal 15 (Terminated)\nstopped by SIGTERM\n",
         FinCorrida::kDetenida, {2}},
        {"failed", "worker 2 exited with status 1\nfailed: the combination scan failed\n", FinCorrida::kFallida,
         {2, 5}},
        {"killed", "worker 2 finished\n", FinCorrida::kNinguno, {5}},
        {"end line cut short", "worker 2 finished\nworker 5 finished\nfinis", FinCorrida::kNinguno, {}},
        {"not run", "imported, not run yet\n", FinCorrida::kImportada, {2, 5}},
        {"lines after an end line", "finished\nworker 2 finished\n", FinCorrida::kNinguno, {5}},
        {"a worker of another rank", "worker 2 finished on rank 1 of 2\nworker 5 did not finish on rank 1 of 2\n",
         FinCorrida::kNinguno, {5}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const RegistroLeido r = InterpretarRegistro(kCabecera + c.cuerpo, "out/trvx-run.part-2-of-3.log");
        EXPECT_EQ(r.fin, c.fin);
        // Compares two booleans, so it fails both when an end state comes without its line and
        // when a line is kept without an end state.
        EXPECT_EQ(r.lineaFin.empty(), c.fin == FinCorrida::kNinguno) << r.lineaFin;
        EXPECT_EQ(r.Quien(), "host nodo7, pid 4242, started 2027-01-01 00:00:00 UTC");
        EXPECT_TRUE(r.huellaEntera);
        EXPECT_EQ(r.huella, (std::vector<std::string>{"parameters 10 0011223344556677 DatosEntrada.txt",
                                                      "study 5 17 entrada/F1.txt"}));
        // Fatal on purpose: the checks below index tandas[0].
        ASSERT_EQ(r.tandas.size(), 1u);
        EXPECT_EQ(r.tandas[0].total, 6);
        // The 6 counts the workers of all parts, while propios holds just the ones this part runs.
        EXPECT_EQ(r.tandas[0].propios, (std::vector<std::int32_t>{2, 5}));
        EXPECT_EQ(r.tandas[0].Pendientes(), c.pendientes);
    }
}

TEST(RegistroLector, TextThatIsNoRecordIsRefusedByName) {
    // The first line must be exact, ended by a newline and at the very start: the second text
    // lacks only the newline, and the last is a good header pushed down by one empty line.
    for (const std::string& t : {std::string(), std::string("trvx run record 1"), std::string("trvx checkpoint 1\n"),
                                std::string("\n") + kCabecera}) {
        try {
            InterpretarRegistro(t, "out/trvx-run.log");
            ADD_FAILURE() << "read as a record: " << t;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find("out/trvx-run.log is not a run record"), std::string::npos)
                << e.detalle();
        }
    }
    // A header cut before its end: a record of a run killed at its start.
    const RegistroLeido r = InterpretarRegistro("trvx run record 1\npid: 7\ninputs:\nparameters 1", "r");
    // The inputs were never closed by "end", so the list may lack entries and must not be taken as
    // the full set. The text is still accepted, because its first line is whole.
    EXPECT_FALSE(r.huellaEntera);
    EXPECT_EQ(r.fin, FinCorrida::kNinguno);
}

TEST(RegistroLector, FileNamesOfWholeRunsAndParts) {
    EXPECT_EQ(ParteDeNombre("trvx-run.log"), ParteRegistro{});
    EXPECT_EQ(ParteDeNombre("trvx-run.part-2-of-4.log"), (ParteRegistro{2, 4, false}));
    // Each name breaks one rule: part above the count, leading zero, something after ".log", part
    // zero, "of" left out, a longer extension, another file altogether.
    for (const char* otro : {"trvx-run.part-5-of-4.log", "trvx-run.part-02-of-4.log", "trvx-run.part-2-of-4.log.tmp",
                             "trvx-run.part-0-of-4.log", "trvx-run.part-2-4.log", "trvx-run.logs", "Res_1.txt"})
        EXPECT_FALSE(ParteDeNombre(otro)) << otro;
    for (const ParteRegistro p : {ParteRegistro{}, ParteRegistro{3, 7, false}})
        EXPECT_EQ(ParteDeNombre(NombreRegistro(p)), p);
}

// Two records taken at once in one directory: the same run twice, a whole
// run beside a part, parts of two counts are refused, parts of one count
// are not. A refused run writes nothing.
TEST(RegistroCerrojo, RunsOfOneDirectoryThatCannotRunTogether) {
    struct Caso {
        ParteRegistro primera, segunda;
        bool rechazada;
    };
    const Caso casos[] = {
        {{}, {}, true},
        {{}, {1, 2, false}, true},
        {{1, 2, false}, {}, true},
        {{1, 2, false}, {1, 2, false}, true},
        {{1, 2, false}, {1, 3, false}, true},
        {{1, 2, false}, {2, 2, false}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(NombreRegistro(c.primera) + " then " + NombreRegistro(c.segunda));
        ap::DirectorioTemporal d;
        const std::string dir = d.Ruta() + "/";
        // Stays alive to the end of the iteration, so its lock is still held while the second run
        // tries to take its own.
        RegistroCorrida primera = RegistroCorrida::Tomar(dir, c.primera);
        // The part text is "whole run" in every case, even when c.primera is a part, so the last
        // check of the loop looks for that same text each time.
        primera.Empezar({"trvx", "trvx 0", "escalar", "whole run", 3, "parameters 1 0 DatosEntrada.txt\n"});
        // When both runs share a name, the first has already created the file, so finding it later
        // proves nothing. Comparing before and after works for both kinds of case.
        const bool existia = ap::Existe(dir + NombreRegistro(c.segunda));
        try {
            RegistroCorrida segunda = RegistroCorrida::Tomar(dir, c.segunda);
            // Reached only when the second Tomar did not throw, so it fails exactly in the cases
            // that expect a refusal.
            EXPECT_FALSE(c.rechazada) << "both ran";
        } catch (const ErrorFatal& e) {
            EXPECT_TRUE(c.rechazada) << e.detalle();
            // Hides the temporary directory d within this handler; paths here must be built from
            // dir.
            const std::string d = e.detalle();
            EXPECT_NE(d.find(dir + " is in use by another trvx run ("), std::string::npos) << d;
            // Both runs live in this test process, so the holder named in the message has this
            // very pid.
            EXPECT_NE(d.find("pid " + std::to_string(::getpid())), std::string::npos) << d;
            EXPECT_EQ(ap::Existe(dir + NombreRegistro(c.segunda)), existia) << "the refused run wrote its record";
        }
        // The first run's record is whole whatever the second did.
        EXPECT_EQ(InterpretarRegistro(ap::LeerFichero(primera.Ruta()), primera.Ruta()).Campo("part"), "whole run");
    }
}

// Records of earlier runs of another shape go when a run starts; those of
// the same shape stay, and so does anything else in the directory.
TEST(RegistroCerrojo, ARunRemovesTheRecordsOfEarlierRunsOfAnotherShape) {
    ap::DirectorioTemporal d;
    const std::string dir = d.Ruta() + "/";
    // Covers a whole run, two parts of 3, one part of 2, and a name that only looks like a record
    // because of its ".bak" ending.
    const std::vector<std::string> viejos = {"trvx-run.log", "trvx-run.part-1-of-3.log", "trvx-run.part-2-of-3.log",
                                             "trvx-run.part-1-of-2.log", "trvx-run.part-9-of-9.log.bak"};
    auto Colocar = [&] {
        for (const auto& n : viejos) ap::EscribirFichero(dir + n, "trvx run record 1\n");
    };
    // Keeps the order of viejos, so the expected lists below must follow that order too.
    auto Quedan = [&] {
        std::vector<std::string> r;
        for (const auto& n : viejos)
            if (ap::Existe(dir + n)) r.push_back(n);
        return r;
    };
    Colocar();
    { RegistroCorrida r = RegistroCorrida::Tomar(dir, {}); }
    EXPECT_EQ(Quedan(), (std::vector<std::string>{"trvx-run.log", "trvx-run.part-9-of-9.log.bak"}));
    // The whole run above removed three of the files; they are put back so that the second case
    // starts from the full set.
    Colocar();
    { RegistroCorrida r = RegistroCorrida::Tomar(dir, {2, 3, false}); }
    // Part 2 of 3 spares its sibling part 1 of 3, but the whole run's record and the part of 2 go.
    EXPECT_EQ(Quedan(), (std::vector<std::string>{"trvx-run.part-1-of-3.log", "trvx-run.part-2-of-3.log",
                                                  "trvx-run.part-9-of-9.log.bak"}));
    // Its own record starts afresh.
    EXPECT_EQ(ap::LeerFichero(dir + "trvx-run.part-2-of-3.log"), "");
}

}  // namespace
