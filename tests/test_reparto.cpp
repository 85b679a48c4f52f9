// Dealing workers to parts, and the checkpoint file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "control/LimitesProcesos.h"
#include "reparto/PuntoControl.h"
#include "reparto/Reparto.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

TEST(Reparto, LongestRangeFirstToTheLeastLoadedPart) {
    struct Caso {
        std::vector<double> pesos;
        std::int32_t partes;
        std::vector<std::int32_t> esperado;
    };
    const std::vector<Caso> casos = {
        {{5, 3, 3, 2, 1}, 2, {1, 2, 2, 1, 2}},
        {{5, 3, 3, 2, 1}, 1, {1, 1, 1, 1, 1}},
        {{4, 4, 4, 4}, 3, {1, 2, 3, 1}},       // equal weights: lower worker, lower part first
        {{1, 7}, 5, {2, 1}},                   // more parts than workers: parts 3..5 get none
        {{0, 0, 9}, 2, {2, 2, 1}},             // empty ranges are dealt too (they write empty files)
        {{2, 2}, 2000000000, {1, 2}},          // a huge part count costs nothing
    };
    for (const auto& c : casos) EXPECT_EQ(RepartirTrabajadores(c.pesos, c.partes), c.esperado);
}

TEST(Reparto, RangeWeightsCountTheCombinationsOfTheirFirstItems) {
    // n = 10, three workers over pairs: ranges 1-2, 3-5, 6-10.
    const auto pares = EstablecerLimitesProcesos(3, 10, 1, 0, 0);
    EXPECT_EQ(PesosDeRangos(pares, 3, 10, 2), (std::vector<double>{17, 18, 10}));
    // Triples over the same ranges: C(9,2) + C(8,2), and so on.
    EXPECT_EQ(PesosDeRangos(pares, 3, 10, 3), (std::vector<double>{36 + 28, 21 + 15 + 10, 6 + 3 + 1}));
    // One worker over single variables takes them all.
    const auto uno = EstablecerLimitesProcesos(4, 10, 0, 0, 0);
    EXPECT_EQ(PesosDeRangos(uno, 1, 10, 1), (std::vector<double>{10}));
}

TEST(Reparto, DealOfARealPartitionIsBalanced) {
    // 7 pair ranges of 2,000 variables over 3 parts; 16 triple ranges over 5.
    for (auto [orden, trabajadores, partes] : {std::tuple{1, 7, 3}, {2, 16, 5}, {1, 40, 16}}) {
        const auto limites = EstablecerLimitesProcesos(trabajadores, 2000, orden, 0, 0);
        const auto pesos = PesosDeRangos(limites, trabajadores, 2000, orden + 1);
        const auto parte = RepartirTrabajadores(pesos, partes);
        std::vector<double> carga(static_cast<std::size_t>(partes), 0);
        for (std::size_t i = 0; i < pesos.size(); ++i) carga[static_cast<std::size_t>(parte[i] - 1)] += pesos[i];
        const double total = std::accumulate(pesos.begin(), pesos.end(), 0.0);
        const double mayor = *std::max_element(pesos.begin(), pesos.end());
        // Longest-first dealing stays within 4/3 of the best possible load.
        const double cota = std::max(total / partes, mayor) * 4 / 3;
        EXPECT_LE(*std::max_element(carga.begin(), carga.end()), cota) << orden << " " << trabajadores;
    }
}

struct Checkpoint : ::testing::Test {
    DirectorioTemporal dir;
    std::string ruta = dir / "avance.ckpt";
    const std::string huella = "parameters 10 00aa DatosEntrada.txt\nstudy 5 123 /in/F1.txt\n";
};

TEST_F(Checkpoint, RecordsSurviveReopeningAndTornRecordsReadAsNothing) {
    {
        const auto pc = PuntoControl::Abrir(ruta, huella);
        EXPECT_TRUE(pc.Hechos().empty());
        pc.Registrar(2);
        pc.Registrar(7);
    }
    const std::string completo = LeerFichero(ruta);
    // A record cut short by a crash, a forged one and stray text.
    EscribirFichero(ruta, completo + "\ndone 3 0123\ndone 4 0000000000000000\ngarbage\ndone 5");
    auto pc = PuntoControl::Abrir(ruta, huella);
    EXPECT_EQ(pc.Hechos(), (std::set<std::int32_t>{2, 7}));
    // Appending after a torn tail still gives a readable record.
    pc.Registrar(5);
    EXPECT_EQ(PuntoControl::Abrir(ruta, huella).Hechos(), (std::set<std::int32_t>{2, 5, 7}));
}

TEST_F(Checkpoint, ARecordCarriesItsWorkersDatumAndATamperedOneReadsAsNothing) {
    {
        const auto pc = PuntoControl::Abrir(ruta, huella);
        pc.Registrar(3, "4031000000000000");
        pc.Registrar(4);
        pc.Registrar(6, "7ff8000000000000");
    }
    std::string texto = LeerFichero(ruta);
    // The datum of worker 6 changed after the record was written.
    const auto i = texto.find("done 6 7ff8");
    ASSERT_NE(i, std::string::npos);
    texto[i + 7] = '3';
    EscribirFichero(ruta, texto + "\ndone 9 abc\n");
    const auto pc = PuntoControl::Abrir(ruta, huella);
    EXPECT_EQ(pc.Hechos(), (std::set<std::int32_t>{3, 4}));
    ASSERT_NE(pc.Dato(3), nullptr);
    EXPECT_EQ(*pc.Dato(3), "4031000000000000");
    EXPECT_EQ(pc.Dato(4), nullptr);
    EXPECT_EQ(pc.Dato(6), nullptr);
}

TEST_F(Checkpoint, OtherInputsOrOtherFilesAreRefusedNamingWhatChanged) {
    PuntoControl::Abrir(ruta, huella).Registrar(1);
    struct Caso {
        std::string huella, nombrado;
    };
    const std::vector<Caso> casos = {
        {"parameters 10 00ab DatosEntrada.txt\nstudy 5 123 /in/F1.txt\n", "DatosEntrada.txt changed"},
        {"parameters 10 00aa DatosEntrada.txt\nstudy 6 123 /in/F1.txt\n", "/in/F1.txt changed"},
        {"parameters 10 00aa DatosEntrada.txt\nstudy 5 123 /in/F1.txt\nstudy 5 1 /in/C1.txt\n",
         "/in/C1.txt is read by this run"},
        {"parameters 10 00aa DatosEntrada.txt\n", "/in/F1.txt was read by the recorded run"},
    };
    for (const auto& c : casos) {
        try {
            PuntoControl::Abrir(ruta, c.huella);
            ADD_FAILURE() << "accepted: " << c.nombrado;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(c.nombrado), std::string::npos) << e.detalle();
        }
    }
    EscribirFichero(dir / "otro.txt", "some results\n");
    EXPECT_THROW(PuntoControl::Abrir(dir / "otro.txt", huella), ErrorFatal);
    EXPECT_THROW(PuntoControl::Abrir(dir / "no/such/dir/x.ckpt", huella), ErrorFatal);
    // Neither a pipe (which would block the run until someone writes to it)
    // nor a directory is read as a checkpoint.
    ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0600), 0);
    CrearDirectorio(dir / "carpeta");
    for (const char* nombre : {"tubo", "carpeta"}) {
        try {
            PuntoControl::Abrir(dir / nombre, huella);
            ADD_FAILURE() << "accepted: " << nombre;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find("is not a regular file"), std::string::npos) << e.detalle();
        }
    }
}

TEST_F(Checkpoint, ConcurrentWritersLoseNoRecord) {
    // Eight processes create the same file at once and append 50 records each.
    std::vector<pid_t> hijos;
    for (int h = 0; h < 8; ++h) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                const auto pc = PuntoControl::Abrir(ruta, huella);
                for (int i = 1; i <= 50; ++i) pc.Registrar(h * 50 + i);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        hijos.push_back(pid);
    }
    for (pid_t pid : hijos) {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    const auto hechos = PuntoControl::Abrir(ruta, huella).Hechos();
    EXPECT_EQ(hechos.size(), 400u);
    EXPECT_EQ(*hechos.begin(), 1);
    EXPECT_EQ(*hechos.rbegin(), 400);
}

}  // namespace
