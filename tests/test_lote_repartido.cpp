// Shared and resumable batch runs, end to end: parts of a job array, the
// checkpoint, stop signals, and the cap on live workers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Apoyo.h"
#include "Repartido.h"
#include "control/Trabajadores.h"

namespace {

using namespace trvx::apoyo;
using Arbol = std::map<std::string, std::string>;

// Keys are paths relative to `salida`, such as "Resultados/Res_1.txt", so comparing two of these
// maps checks file names and contents at once.
Arbol Salida(const DirectorioTemporal& d) { return ArbolFicheros(d / "salida"); }

// Workers recorded as done in a checkpoint file.
std::set<int> Registrados(const std::string& ruta) {
    std::set<int> r;
    // A checkpoint not created yet reads as empty text and gives an empty set, which lets a test
    // poll the file from the moment the driver starts.
    std::istringstream s(Existe(ruta) ? LeerFichero(ruta) : "");
    for (std::string linea; std::getline(s, linea);)
        if (linea.rfind("done ", 0) == 0) r.insert(std::stoi(linea.substr(5)));
    return r;
}

// Two checks make the proof: `emplace` fails when two parts write the same path, and the final
// comparison fails when a file is missing, extra or different. With 7 ranges, n = 10 asks for more
// parts than there are ranges, and every part must still end with status 0.
TEST(Partes, UnionOfThePartsIsTheWholeRunForEveryAnalysis) {
    for (const auto& caso : CasosRun()) {
        DirectorioTemporal entero;
        PrepararRun(entero.Ruta(), caso, 7);
        const auto e = EjecutarTrvxLinea(entero, "");
        ASSERT_EQ(e.estado, 0) << caso.nombre << e.errorEstandar;
        const Arbol todo = Salida(entero);
        for (int n : {2, 3, 10}) {
            Arbol union_;
            for (int k = 1; k <= n; ++k) {
                // A fresh directory for each part, so that every file found in it was written by
                // that part alone.
                DirectorioTemporal d;
                PrepararRun(d.Ruta(), caso, 7);
                const auto r = EjecutarTrvxLinea(d, "--part " + std::to_string(k) + "/" + std::to_string(n));
                ASSERT_EQ(r.estado, 0) << caso.nombre << " " << k << "/" << n << r.errorEstandar;
                for (const auto& [ruta, texto] : Salida(d))
                    EXPECT_TRUE(union_.emplace(ruta, texto).second)
                        << caso.nombre << ": " << ruta << " written by two parts of " << n;
            }
            EXPECT_EQ(union_, todo) << caso.nombre << " in " << n << " parts";
        }
    }
}

TEST(Partes, MisusedOptionsAreUsageErrors) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 3);
    for (const char* args : {"--part 0/3", "--part 4/3", "--part 3", "--part a/b", "--part 1/0", "--part=1/2x",
                             "--max-workers 0", "--max-workers -2", "--max-workers many", "--checkpoint",
                             "--checkpoint ''", "--part 1/2 --part 2/2", "--parts 1/2"}) {
        const auto r = EjecutarTrvxLinea(d, args);
        EXPECT_EQ(r.estado, 2) << args;
        EXPECT_NE(r.errorEstandar.find("usage:"), std::string::npos) << args;
    }
    // All the misuses share one directory, so a file left by any of them shows up here.
    EXPECT_TRUE(Salida(d).empty()) << "a usage error wrote output";
}

TEST(CheckpointLote, RunAgainDoesOnlyTheWorkersNotRecorded) {
    // Worker 3 cannot open its results file the first time.
    for (const auto& caso : {CasosRun()[0], CasosRun()[2], CasosRun()[5]}) {
        DirectorioTemporal entero, d;
        PrepararRun(entero.Ruta(), caso, 4);
        PrepararRun(d.Ruta(), caso, 4);
        ASSERT_EQ(EjecutarTrvxLinea(entero, "").estado, 0);
        const Arbol todo = Salida(entero);
        const std::string res3 = caso.tipo == 4 ? "Resultados/ResModels_3.txt" : "Resultados/Res_3.txt";
        const std::string res1 = caso.tipo == 4 ? "Resultados/ResModels_1.txt" : "Resultados/Res_1.txt";
        // A directory standing at the path of the results file makes opening it for writing fail,
        // for this worker only.
        CrearDirectorio(d / ("salida/" + res3));
        const auto fallida = EjecutarTrvxLinea(d, "--checkpoint avance.ckpt");
        EXPECT_EQ(fallida.estado, 1) << caso.nombre;
        EXPECT_NE(fallida.errorEstandar.find("worker 3 exited with status 1"), std::string::npos)
            << fallida.errorEstandar;
        // Worker 4 is expected here as well: the failure of 3 must neither stop the others nor be
        // recorded as done.
        EXPECT_EQ(Registrados(d / "avance.ckpt"), (std::set<int>{1, 2, 4})) << caso.nombre;

        std::filesystem::remove(d / ("salida/" + res3));
        // Worker 1 is recorded as done, so its file is replaced by a marker. If it ran again, it
        // would write its results over this text.
        EscribirFichero(d / ("salida/" + res1), "kept from the first run\n");
        const auto segunda = EjecutarTrvxLinea(d, "--checkpoint avance.ckpt");
        ASSERT_EQ(segunda.estado, 0) << caso.nombre << segunda.errorEstandar;
        Arbol despues = Salida(d);
        EXPECT_EQ(despues.at(res1), "kept from the first run\n") << "worker 1 ran again";
        // With the marker swapped for the real text, one comparison covers all the other files,
        // worker 3's included.
        despues[res1] = todo.at(res1);
        EXPECT_EQ(despues, todo) << caso.nombre;
        EXPECT_EQ(Registrados(d / "avance.ckpt"), (std::set<int>{1, 2, 3, 4}));
    }
}

TEST(CheckpointLote, RunKilledOutrightFinishesWithTheSameFiles) {
    HacerseRecolector();
    const CasoRun triples = CasosRun()[1];
    DirectorioTemporal entero, d;
    PrepararRun(entero.Ruta(), triples, 6, 60, 100);
    PrepararRun(d.Ruta(), triples, 6, 60, 100);
    ASSERT_EQ(EjecutarTrvxLinea(entero, "").estado, 0);
    const Arbol todo = Salida(entero);
    const std::string ckpt = d / "avance.ckpt";
    {
        // One worker at a time makes the records arrive one after another, leaving time to kill
        // the driver between the first and the sixth.
        ProcesoLanzado run(d.Ruta(), {BinarioTrvx(), "--checkpoint", ckpt, "--max-workers", "1"});
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Waits for the first record. An early end of the run or the 120 s limit also leaves the
        // loop, and the assertions on `hechos` below then tell whether the kill came in time.
        while (Registrados(ckpt).empty() && !run.Terminado() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // SIGKILL cannot be caught, so the driver gets no chance to stop its workers or tidy the
        // checkpoint.
        run.Senal(SIGKILL);
        run.Esperar();
    }
    EXPECT_TRUE(HuerfanosVivos(20).empty()) << "a worker outlived its killed driver";
    const std::set<int> hechos = Registrados(ckpt);
    ASSERT_FALSE(hechos.empty());
    EXPECT_LT(hechos.size(), 6u) << "the run ended before it could be killed";
    // Marks the files of the recorded workers only. Those cut short or never started must be
    // produced by the second run.
    for (int k : hechos) EscribirFichero(d / ("salida/Resultados/Res_" + std::to_string(k) + ".txt"), "mark\n");

    const auto r = EjecutarTrvxLinea(d, "--checkpoint avance.ckpt");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    Arbol despues = Salida(d);
    for (int k : hechos) {
        const std::string res = "Resultados/Res_" + std::to_string(k) + ".txt";
        EXPECT_EQ(despues.at(res), "mark\n") << "worker " << k << " ran again";
        despues[res] = todo.at(res);
    }
    EXPECT_EQ(despues, todo);
}

TEST(CheckpointLote, ChangedInputsAreRefusedNamingTheFile) {
    // `caso` indexes CasosRun(), `fichero` is the path inside the run's directory, `nombrado` the
    // text the error must contain, and `anadido` what is appended to the file.
    struct Cambio {
        int caso;
        const char* fichero;
        const char* nombrado;
        const char* anadido;
    };
    // Each change leaves a run that would work: only the checkpoint stops it.
    for (const auto& c : {Cambio{0, "entrada/F1.txt", "F1.txt", "\n"}, Cambio{0, "entrada/CF2.txt", "CF2.txt", "\n"},
                          Cambio{0, "DatosEntrada.txt", "DatosEntrada.txt", "\n"},
                          Cambio{5, "ModelosEpistatico.ini", "ModelosEpistatico.ini", "111111111\n"}}) {
        DirectorioTemporal d;
        PrepararRun(d.Ruta(), CasosRun()[static_cast<std::size_t>(c.caso)], 3);
        ASSERT_EQ(EjecutarTrvxLinea(d, "--checkpoint avance.ckpt").estado, 0);
        // The temporary stream closes at the end of this statement, so the change is in the file
        // before the next run reads it.
        std::ofstream(d / c.fichero, std::ios::app) << c.anadido;
        const auto r = EjecutarTrvxLinea(d, "--checkpoint avance.ckpt");
        EXPECT_EQ(r.estado, 1) << c.fichero;
        EXPECT_NE(r.errorEstandar.find(c.nombrado), std::string::npos) << r.errorEstandar;
        EXPECT_NE(r.errorEstandar.find("changed"), std::string::npos) << r.errorEstandar;
        // A refused run must leave the checkpoint's records as they were.
        EXPECT_EQ(Registrados(d / "avance.ckpt"), (std::set<int>{1, 2, 3}));
    }
}

// A run long enough to be stopped while its workers work.
void PrepararLargo(const DirectorioTemporal& d) { PrepararRun(d.Ruta(), CasosRun()[1], 4, 400, 200); }

TEST(Parada, StopSignalEndsTheRunNonZeroWithNoWorkerLeft) {
    HacerseRecolector();
    for (int senal : {SIGTERM, SIGINT}) {
        DirectorioTemporal d;
        PrepararLargo(d);
        ProcesoLanzado run(d.Ruta(), {BinarioTrvx(), "--max-workers", "4"});
        // The signal has to arrive while all four workers are alive, otherwise the test would not
        // show that they are stopped.
        ASSERT_TRUE(EsperarTrabajadores(run, 4));
        run.Senal(senal);
        // Status 1 means the driver handled the signal and exited by itself. Killed by it, Esperar
        // would give 128 plus the signal, 143 for SIGTERM.
        EXPECT_EQ(run.Esperar(), 1) << strsignal(senal);
        // The driver ended after its workers: none is left to the reaper.
        const auto restos = HuerfanosVivos(0.5);
        EXPECT_TRUE(restos.empty()) << restos.size() << " workers left after " << strsignal(senal);
        // Leftovers are killed and waited for so that they are not counted again in the round of
        // the next signal.
        for (pid_t p : restos) ::kill(p, SIGKILL);
        HuerfanosVivos(10);
        EXPECT_NE(LeerFichero(d / ".stderr").find("stopped by"), std::string::npos);
    }
}

TEST(Parada, WorkersDieWithADriverKilledOutright) {
    HacerseRecolector();
    DirectorioTemporal d;
    PrepararLargo(d);
    ProcesoLanzado run(d.Ruta(), {BinarioTrvx(), "--max-workers", "4"});
    ASSERT_TRUE(EsperarTrabajadores(run, 4));
    run.Senal(SIGKILL);
    // 128 + 9 = 137, the driver ended by the signal itself. It could not stop its workers, so they
    // must end without its help.
    EXPECT_EQ(run.Esperar(), 128 + SIGKILL);
    const auto restos = HuerfanosVivos(20);
    EXPECT_TRUE(restos.empty()) << restos.size() << " workers outlived their driver";
    for (pid_t p : restos) ::kill(p, SIGKILL);
}

// Runs trvx with `args` and returns the most workers seen alive at once.
std::size_t MaximoVivos(const DirectorioTemporal& d, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {BinarioTrvx()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcesoLanzado run(d.Ruta(), argv);
    std::size_t maximo = 0;
    // The count is sampled every 200 microseconds, so a short peak can be missed. The result is a
    // lower bound: a value above the cap proves a breach, one below it does not rule one out.
    while (!run.Terminado()) {
        maximo = std::max(maximo, run.Hijos().size());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(run.Esperar(), 0) << LeerFichero(d / ".stderr");
    return maximo;
}

TEST(TopeTrabajadores, FarMoreRangesThanProcessorsGiveTheSameFilesWithFewWorkersAlive) {
    const int procesadores = trvx::ProcesadoresDisponibles();
    // With 4 processors this gives 17 ranges, well over the default cap whatever the machine.
    const int rangos = 3 * procesadores + 5;
    DirectorioTemporal libre, tope, dos;
    for (const auto* d : {&libre, &tope, &dos}) PrepararRun(d->Ruta(), CasosRun()[0], rangos, 200, 100);
    // The reference run, allowed as many workers as ranges. Its maximum is ignored, but
    // MaximoVivos still checks that it ended with status 0.
    MaximoVivos(libre, {"--max-workers", std::to_string(rangos)});
    // Without the option, the cap must be the number of available processors.
    EXPECT_LE(MaximoVivos(tope, {}), static_cast<std::size_t>(procesadores));
    EXPECT_LE(MaximoVivos(dos, {"--max-workers", "2"}), 2u);
    const Arbol esperado = Salida(libre);
    // The last range's file must exist, so the comparisons below cannot pass on empty or truncated
    // output.
    EXPECT_EQ(esperado.count("Resultados/Res_" + std::to_string(rangos) + ".txt"), 1u);
    EXPECT_EQ(Salida(tope), esperado);
    EXPECT_EQ(Salida(dos), esperado);
}

}  // namespace
