// trvx-mpi under mpirun: the same files as trvx with the workers dealt to
// three ranks, one set of messages, and failures that end every rank.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "Apoyo.h"
#include "Repartido.h"

namespace {

using namespace trvx::apoyo;
using Arbol = std::map<std::string, std::string>;

// Leak checking stays off for the MPI program: the MPI library keeps its
// allocations until the process ends. A hung job is ended by the timeout.
Ejecucion Mpirun(const DirectorioTemporal& d, int rangos, const std::string& args = "") {
    return EjecutarEn(d.Ruta(), "ASAN_OPTIONS=detect_leaks=0 timeout 240 '" TRVX_MPIEXEC
                                "' --allow-run-as-root --oversubscribe -np " +
                                    std::to_string(rangos) + " '" TRVX_MPI_BINARIO "' " + args);
}

// Standard output with the time stamps blanked.
std::string SinFechas(const std::string& s) {
    static const std::regex fecha("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}");
    return std::regex_replace(s, fecha, "<stamp>");
}

TEST(Mpi, ThreeRanksWriteWhatOneProcessWritesForEveryAnalysis) {
    for (const auto& caso : CasosRun()) {
        DirectorioTemporal solo, mpi;
        PrepararRun(solo.Ruta(), caso, 7);
        PrepararRun(mpi.Ruta(), caso, 7);
        const auto a = EjecutarTrvxLinea(solo);
        const auto b = Mpirun(mpi, 3);
        ASSERT_EQ(a.estado, 0) << caso.nombre << a.errorEstandar;
        ASSERT_EQ(b.estado, 0) << caso.nombre << b.errorEstandar;
        EXPECT_EQ(ArbolFicheros(mpi / "salida"), ArbolFicheros(solo / "salida")) << caso.nombre;
        // Rank 0 alone prints: the echo and the stamps appear once.
        EXPECT_EQ(SinFechas(b.salidaEstandar), SinFechas(a.salidaEstandar)) << caso.nombre;
    }
}

TEST(Mpi, AFailingWorkerOnOneRankEndsEveryRankNonZero) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 7);
    CrearDirectorio(d / "salida/Resultados/Res_5.txt");
    const auto r = Mpirun(d, 3);
    EXPECT_NE(r.estado, 0);
    EXPECT_NE(r.estado, 124) << "the job hung";
    // Rank 0 names the failure, whichever rank had worker 5; every rank ends
    // with the run's failure.
    EXPECT_TRUE(std::regex_search(r.errorEstandar,
                                  std::regex("rank 0 of 3: the combination scan failed: .*rank [0-2] of 3: "
                                             "worker 5 exited with status 1")))
        << r.errorEstandar;
    for (const char* rango : {"rank 0 of 3: the combination", "rank 1 of 3: the combination",
                              "rank 2 of 3: the combination"})
        EXPECT_NE(r.errorEstandar.find(rango), std::string::npos) << rango << "\n" << r.errorEstandar;
}

// Rank 0 keeps the run record for every rank: each worker's end, whichever
// rank ran it. A directory in use stops every rank before any touches a file.
TEST(Mpi, RankZeroKeepsTheRecordOfEveryRankAndARefusalStopsThemAll) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 7);
    ASSERT_EQ(Mpirun(d, 3).estado, 0);
    const std::string registro = LeerFichero(d / "salida/trvx-run.log");
    for (const std::string linea : {"part: 3 ranks (trvx-mpi, written by rank 0)",
                                    "workers: 7 in all; the ranks run: 1 2 3 4 5 6 7"})
        EXPECT_NE(registro.find("\n" + linea + "\n"), std::string::npos) << linea << "\n" << registro;
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(std::regex_search(registro, std::regex("\nworker " + std::to_string(k) +
                                                           " finished( on rank [12] of 3)?\n")))
            << k << "\n" << registro;
    EXPECT_NE(registro.find(" finished on rank "), std::string::npos) << registro;
    EXPECT_EQ(registro.substr(registro.size() - 10), "\nfinished\n");
    EXPECT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);

    DirectorioTemporal ocupado;
    PrepararRun(ocupado.Ruta(), CasosRun()[0], 7);
    const std::string ruta = ocupado / "salida/trvx-run.log";
    const std::string otro = "trvx run record 1\nhost: otro\npid: 99999\nstarted: then\ninputs:\nend\n";
    EscribirFichero(ruta, otro);
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto r = Mpirun(ocupado, 3);
    ::close(fd);
    EXPECT_NE(r.estado, 0);
    EXPECT_NE(r.estado, 124) << "the job hung";
    EXPECT_NE(r.errorEstandar.find("rank 0 of 3: " + ocupado.Ruta() +
                                   "/salida/ is in use by another trvx run (host otro, pid 99999, started then)"),
              std::string::npos)
        << r.errorEstandar;
    for (const char* rango : {"rank 1 of 3: rank 0 refused the run", "rank 2 of 3: rank 0 refused the run"})
        EXPECT_NE(r.errorEstandar.find(rango), std::string::npos) << rango << "\n" << r.errorEstandar;
    EXPECT_EQ(LeerFichero(ruta), otro);
    EXPECT_TRUE(ArbolFicheros(ocupado / "salida").empty()) << "a rank wrote a result file";
}

TEST(Mpi, CheckpointSharedByTheRanksFinishesACutOffRun) {
    DirectorioTemporal solo, d;
    PrepararRun(solo.Ruta(), CasosRun()[1], 7);
    PrepararRun(d.Ruta(), CasosRun()[1], 7);
    ASSERT_EQ(EjecutarTrvxLinea(solo).estado, 0);
    CrearDirectorio(d / "salida/Resultados/Res_2.txt");
    EXPECT_NE(Mpirun(d, 3, "--checkpoint avance.ckpt").estado, 0);
    std::filesystem::remove(d / "salida/Resultados/Res_2.txt");
    EscribirFichero(d / "salida/Resultados/Res_1.txt", "mark\n");
    const auto r = Mpirun(d, 3, "--checkpoint avance.ckpt");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    Arbol despues = ArbolFicheros(d / "salida");
    EXPECT_EQ(despues.at("Resultados/Res_1.txt"), "mark\n") << "worker 1 ran again";
    despues["Resultados/Res_1.txt"] = LeerFichero(solo / "salida/Resultados/Res_1.txt");
    EXPECT_EQ(despues, ArbolFicheros(solo / "salida"));
}

TEST(Mpi, CancelledJobOrDeadRankLeavesNoRankAndNoWorkerBehind) {
    HacerseRecolector();
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // SIGTERM to mpirun (a cancelled job), or one rank killed outright.
    for (bool rangoMuerto : {false, true}) {
        DirectorioTemporal d;
        PrepararRun(d.Ruta(), CasosRun()[1], 6, 400, 200);  // a long triple scan
        ProcesoLanzado run(d.Ruta(), {TRVX_MPIEXEC, "--allow-run-as-root", "--oversubscribe", "-np", "3",
                                      TRVX_MPI_BINARIO});
        // Wait until every rank runs its two workers.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto trabajadores = [&] {
            std::size_t n = 0;
            for (pid_t rango : run.Hijos()) n += HijosDe(rango).size();
            return n;
        };
        while (trabajadores() < 6 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(trabajadores(), 6u);
        if (rangoMuerto)
            ::kill(run.Hijos().back(), SIGKILL);
        else
            run.Senal(SIGTERM);
        EXPECT_NE(run.Esperar(), 0) << (rangoMuerto ? "dead rank" : "SIGTERM");
        const auto restos = HuerfanosVivos(20);
        EXPECT_TRUE(restos.empty()) << restos.size() << " processes outlived the job";
        for (pid_t p : restos) ::kill(p, SIGKILL);
    }
}

TEST(Mpi, PartsAreForTheProgramWithoutMpi) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 3);
    const auto r = Mpirun(d, 2, "--part 1/2");
    EXPECT_NE(r.estado, 0);
    EXPECT_NE(r.errorEstandar.find("unknown option \"--part\""), std::string::npos) << r.errorEstandar;
    EXPECT_TRUE(ArbolFicheros(d / "salida").empty());
}

TEST(Mpi, TwoRanksWriteThePermutationsFileOfOneProcess) {
    // Rank 0 writes the whole file from every rank's permutations; run in
    // the same directory, so that the inputs' fingerprint is the same too.
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 7);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 9 --seed 3").estado, 0);
    const std::string solo = LeerFichero(d / "permutations.tsv");
    std::filesystem::remove(d / "permutations.tsv");
    const auto r = Mpirun(d, 2, "--permutations 9 --seed 3");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    EXPECT_EQ(LeerFichero(d / "permutations.tsv"), solo);
    EXPECT_FALSE(Existe(d / "permutations.part-1-of-2.tsv"));
}

// The report over the permutations that ranks gathered: the same figures,
// the extreme-value fit's among them, as over those of one process.
TEST(Mpi, TheReportOverRanksPermutationsIsThatOfOneProcessFitIncluded) {
    DirectorioTemporal d;
    PrepararRun(d.Ruta(), CasosRun()[0], 7);
    ASSERT_EQ(EjecutarTrvxLinea(d).estado, 0);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 60 --seed 4").estado, 0);
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    const std::string solo = LeerFichero(d / "report.tsv");
    EXPECT_NE(solo.find("\tp_fwer\tp_fwer_ev\t"), std::string::npos);
    EXPECT_NE(solo.find("\n# extreme-value fit of the "), std::string::npos);
    std::filesystem::remove(d / "permutations.tsv");
    std::filesystem::remove(d / "report.tsv");
    const auto r = Mpirun(d, 3, "--permutations 60 --seed 4");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    ASSERT_EQ(EjecutarTrvxLinea(d, "report").estado, 0);
    EXPECT_EQ(LeerFichero(d / "report.tsv"), solo);
}

}  // namespace
