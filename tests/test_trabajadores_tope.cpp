// Worker fan-out: the cap on live workers, the choice of workers, the hook
// after a worker's success, and stop signals passed on to the workers.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "control/Trabajadores.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

// Counters in memory that forked workers share with the test.
struct Contadores {
    // Workers now inside the body, and the highest such count seen. Several processes change both
    // at once, so the workers touch them only through atomic operations.
    int vivos, maximo;
};
Contadores* CrearContadores() {
    // Shared anonymous pages stay common to parent and child across a fork. In ordinary memory
    // each worker would count in its own copy and the test would read back zeros.
    void* p = ::mmap(nullptr, sizeof(Contadores), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return static_cast<Contadores*>(p);
}

TEST(TrabajadoresTope, NeverMoreLiveWorkersThanTheCapAndOnlyTheChosenOnes) {
    DirectorioTemporal dir;
    Contadores* c = CrearContadores();
    for (int tope : {1, 3}) {
        *c = {0, 0};
        OpcionesTrabajadores o;
        o.numTrabajadores = 12;
        o.maxSimultaneos = tope;
        o.ejecutar = [](int k) { return k != 5; };
        const bool ok = EjecutarTrabajadores(o, [&](int k, ContadorProgreso&) {
            const int ahora = __atomic_add_fetch(&c->vivos, 1, __ATOMIC_SEQ_CST);
            int previo = __atomic_load_n(&c->maximo, __ATOMIC_SEQ_CST);
            // Raises maximo to ahora without losing a higher value from another worker. A failed
            // exchange reloads previo, so with ahora 2 and a maximo that has meanwhile become 3,
            // the loop ends and 3 stays.
            while (ahora > previo && !__atomic_compare_exchange_n(&c->maximo, &previo, ahora, false,
                                                                  __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            }
            // Keeps each worker counted long enough for others to overlap with it; otherwise
            // maximo might stay at 1 even with a cap of 3.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EscribirFichero(dir / ("t" + std::to_string(tope) + "w" + std::to_string(k)), "");
            __atomic_sub_fetch(&c->vivos, 1, __ATOMIC_SEQ_CST);
        });
        EXPECT_TRUE(ok);
        EXPECT_LE(c->maximo, tope);
        EXPECT_GE(c->maximo, tope > 1 ? 2 : 1);  // the cap is used, not one at a time
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(Existe(dir / ("t" + std::to_string(tope) + "w" + std::to_string(k))), k != 5) << k;
    }
    ::munmap(c, sizeof(Contadores));
}

TEST(TrabajadoresTope, HookRunsAfterSuccessOnlyAndFailuresAreNamed) {
    DirectorioTemporal dir;
    OpcionesTrabajadores o;
    o.numTrabajadores = 4;
    o.alTerminar = [&](int k) {
        // The body of worker 4 succeeds, so its failure can come only from the hook, and it must
        // be reported just like the throw in the body of worker 3.
        if (k == 4) throw ErrorFatal("", "cannot record worker 4");
        EscribirFichero(dir / ("hecho" + std::to_string(k)), "");
    };
    std::string fallos;
    o.fallos = &fallos;
    const bool ok = EjecutarTrabajadores(o, [&](int k, ContadorProgreso&) {
        if (k == 3) throw ErrorFatal("", "worker 3 fails");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Existe(dir / "hecho1"));
    EXPECT_TRUE(Existe(dir / "hecho2"));
    EXPECT_FALSE(Existe(dir / "hecho3"));
    EXPECT_NE(fallos.find("worker 3 exited with status 1"), std::string::npos) << fallos;
    EXPECT_NE(fallos.find("worker 4 exited with status 1"), std::string::npos) << fallos;
}

TEST(TrabajadoresTope, StopSignalToTheDriverStopsEveryWorker) {
    for (int senal : {SIGTERM, SIGINT}) {
        DirectorioTemporal dir;
        OpcionesTrabajadores o;
        o.numTrabajadores = 6;
        o.maxSimultaneos = 6;
        std::string fallos;
        o.fallos = &fallos;
        const bool ok = EjecutarTrabajadores(o, [&](int k, ContadorProgreso&) {
            // The parent is the test process itself, so the signal must be handled while the
            // workers run: its default action would end the whole test program.
            if (k == 6) ::kill(::getppid(), senal);  // as a scheduler cancelling the job would
            // A worker writes its file only if it outlives this sleep, so an empty directory shows
            // that all six were stopped early.
            std::this_thread::sleep_for(std::chrono::seconds(20));
            EscribirFichero(dir / ("w" + std::to_string(k)), "");
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(ArbolFicheros(dir.Ruta()).empty()) << "a worker ran to its end";
        EXPECT_NE(fallos.find("stopped by"), std::string::npos) << fallos;
    }
}

}  // namespace
