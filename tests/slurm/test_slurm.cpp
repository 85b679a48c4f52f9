// The scripts of examples/slurm on a real one-machine Slurm cluster that the
// test starts itself: a job array of parts writes what a lone run writes and
// its report job runs after it; a part cancelled mid-run makes the report
// refuse, naming the part, and the same index resubmitted alone finishes
// from the checkpoint; the MPI job through PMIx writes what a lone run
// writes. Where Slurm cannot start, each test says why and is skipped.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "Apoyo.h"
#include "../ModeloImportar.h"
#include "ClusterSlurm.h"
#include "Repartido.h"

namespace {

using namespace trvx::apoyo;

const std::string kScripts = TRVX_EJEMPLOS "/slurm/";
// Where the jobs find trvx and trvx-mpi.
const std::string kProgramas = TRVX_DIR_PROGRAMAS;

// A fuzzy triple scan of 24 ranges, a few seconds per part on one core.
void PrepararCorrida(const std::string& dir) {
    PrepararRun(dir, CasosRun()[1], 24, 500, 200);
    CambiarLinea(dir + "/DatosEntrada.txt", 11, "9");  // few results
    CambiarLinea(dir + "/DatosEntrada.txt", 12, "0");  // no intermediate records
}

std::map<std::string, std::string> Resultados(const std::string& dir) { return ArbolFicheros(dir + "/salida"); }

// The lines of a run record that say which workers ran and finished.
std::vector<int> Lista(const std::string& registro, const std::string& prefijo) {
    std::vector<int> r;
    std::istringstream s(registro);
    for (std::string l; std::getline(s, l);)
        if (l.rfind(prefijo, 0) == 0) {
            std::istringstream n(l.substr(prefijo.size()));
            for (int k; n >> k;) r.push_back(k);
        }
    return r;
}
std::vector<int> Terminados(const std::string& registro) {
    std::vector<int> r;
    std::istringstream s(registro);
    for (std::string l; std::getline(s, l);) {
        int k = 0;
        char resto[16] = {};
        if (std::sscanf(l.c_str(), "worker %d %15s", &k, resto) == 2 && std::string(resto) == "finished") r.push_back(k);
    }
    std::sort(r.begin(), r.end());
    return r;
}

class Slurm : public ::testing::Test {
protected:
    void SetUp() override {
        cluster_ = std::make_unique<ClusterSlurm>(4);
        if (!cluster_->Listo()) GTEST_SKIP() << "Slurm cannot start here: " << cluster_->Motivo();
        PrepararCorrida(solo_.Ruta());
        ASSERT_EQ(EjecutarTrvx(solo_.Ruta()).estado, 0);
    }
    std::string Enviar(const std::string& linea) {
        return cluster_->Enviar(cluster_->Dir(), "-o " + cluster_->Dir() + "/%x-%A_%a.out " + linea, kProgramas);
    }
    // The state of a job that is no array.
    std::string Estado(const std::string& id) {
        const auto e = cluster_->Estados(id);
        return e.size() == 1 ? e[0].second : "";
    }
    std::unique_ptr<ClusterSlurm> cluster_;
    DirectorioTemporal solo_;
};

TEST_F(Slurm, ArrayOfPartsItsReportAndACancelledPartResubmittedFromTheCheckpoint) {
    // The array, and its report after it.
    DirectorioTemporal d;
    PrepararCorrida(d.Ruta());
    const std::string partes = Enviar("-c 1 --array=1-4 " + kScripts + "parts.sbatch " + d.Ruta() + " 4");
    ASSERT_FALSE(partes.empty());
    const std::string informe = Enviar("--dependency=afterok:" + partes + " " + kScripts + "report.sbatch " + d.Ruta());
    ASSERT_TRUE(cluster_->EsperarFin(partes, 240)) << "the array did not end";
    ASSERT_TRUE(cluster_->EsperarFin(informe, 120)) << "the report job did not end";
    for (const auto& [tarea, estado] : cluster_->Estados(partes)) EXPECT_EQ(estado, "COMPLETED") << tarea;
    EXPECT_EQ(Estado(informe), "COMPLETED");
    EXPECT_EQ(Resultados(d.Ruta()), Resultados(solo_.Ruta()));
    EXPECT_NE(LeerFichero(d / "report.tsv").find("\n# run state: finished, all 4 parts\n"), std::string::npos);

    // Part 3 cancelled once a worker of it finished.
    DirectorioTemporal c;
    PrepararCorrida(c.Ruta());
    const std::string segunda = Enviar("-c 1 --array=1-4 " + kScripts + "parts.sbatch " + c.Ruta() + " 4");
    const std::string registro3 = c / "salida/trvx-run.part-3-of-4.log";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < limite &&
           (!Existe(registro3) || Terminados(LeerFichero(registro3)).empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(Terminados(LeerFichero(registro3)).empty()) << "part 3 finished no worker";
    ASSERT_EQ(cluster_->Orden(c.Ruta(), "scancel " + segunda + "_3").estado, 0);
    ASSERT_TRUE(cluster_->EsperarFin(segunda, 240));
    const std::string cancelado = LeerFichero(registro3);
    ASSERT_EQ(cancelado.find("\nfinished\n"), std::string::npos) << "part 3 finished before it was cancelled";
    const Ejecucion rechazo = EjecutarTrvxCon(c.Ruta(), {"report"});
    EXPECT_EQ(rechazo.estado, 1);
    EXPECT_NE(rechazo.errorEstandar.find("are not whole: part 3 of 4 "), std::string::npos) << rechazo.errorEstandar;
    for (const char* otra : {"part 1 of 4", "part 2 of 4", "part 4 of 4"})
        EXPECT_EQ(rechazo.errorEstandar.find(otra), std::string::npos) << rechazo.errorEstandar;

    // Index 3 alone, with a report job of its own: it runs only the workers
    // it had not finished.
    const std::string tercera = Enviar("-c 1 --array=3 " + kScripts + "parts.sbatch " + c.Ruta() + " 4");
    const std::string informe3 = Enviar("--dependency=afterok:" + tercera + " " + kScripts + "report.sbatch " + c.Ruta());
    ASSERT_TRUE(cluster_->EsperarFin(tercera, 240));
    ASSERT_TRUE(cluster_->EsperarFin(informe3, 120));
    EXPECT_EQ(Estado(informe3), "COMPLETED");
    const std::string reanudado = LeerFichero(registro3);
    const std::vector<int> antes = Lista(cancelado, "workers: 24 in all; this part runs: ");
    const std::vector<int> ahora = Lista(reanudado, "workers: 24 in all; this part runs: ");
    std::vector<int> pendientes;
    const std::vector<int> hechos = Terminados(cancelado);
    for (const int k : antes)
        if (!std::binary_search(hechos.begin(), hechos.end(), k)) pendientes.push_back(k);
    EXPECT_EQ(ahora, pendientes) << reanudado;
    EXPECT_NE(reanudado.find("\ncheckpoint: " + std::to_string(hechos.size()) + " workers already done\n"),
              std::string::npos)
        << reanudado;
    EXPECT_EQ(Resultados(c.Ruta()), Resultados(solo_.Ruta()));
    EXPECT_NE(LeerFichero(c / "report.tsv").find("\n# run state: finished, all 4 parts\n"), std::string::npos);
}

TEST_F(Slurm, MpiJobThroughPmixWritesWhatALoneRunWrites) {
    if (std::string(TRVX_MPI_BINARIO).empty()) GTEST_SKIP() << "trvx-mpi is not built here (no MPI found)";
    const Ejecucion lista = cluster_->Orden(cluster_->Dir(), "srun --mpi=list");
    if ((lista.salidaEstandar + lista.errorEstandar).find("pmix") == std::string::npos)
        GTEST_SKIP() << "srun --mpi=list offers no pmix here: " << lista.salidaEstandar << lista.errorEstandar;
    DirectorioTemporal d;
    PrepararCorrida(d.Ruta());
    // Open MPI refuses root unless told; leak checks are off for the MPI
    // library's allocations that last to the end.
    const std::string mpi = cluster_->Enviar(
        cluster_->Dir(),
        "-o " + cluster_->Dir() + "/mpi-%j.out -n 3 -c 1 --export=ALL,OMPI_ALLOW_RUN_AS_ROOT=1,"
        "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1,ASAN_OPTIONS=detect_leaks=0 " +
            kScripts + "mpi.sbatch " + d.Ruta(),
        kProgramas);
    ASSERT_FALSE(mpi.empty());
    ASSERT_TRUE(cluster_->EsperarFin(mpi, 240)) << "the MPI job did not end";
    EXPECT_EQ(Estado(mpi), "COMPLETED") << LeerFichero(cluster_->Dir() + "/mpi-" + mpi + ".out");
    EXPECT_EQ(Resultados(d.Ruta()), Resultados(solo_.Ruta()));
    const std::string registro = LeerFichero(d / "salida/trvx-run.log");
    EXPECT_NE(registro.find("\npart: 3 ranks (trvx-mpi, written by rank 0)\n"), std::string::npos) << registro;
    EXPECT_EQ(Terminados(registro).size(), 24u) << registro;
    EXPECT_EQ(EjecutarTrvxCon(d.Ruta(), {"report"}).estado, 0);
}

}  // namespace
