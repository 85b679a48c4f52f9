// Worker fan-out: every worker runs once, and any failure is told.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "control/Trabajadores.h"

namespace {

TEST(Trabajadores, EveryWorkerRunsOnceInItsOwnProcess) {
    trvx::apoyo::DirectorioTemporal dir;
    const bool ok = trvx::EjecutarTrabajadores({4, 0}, [&](int k, trvx::ContadorProgreso& p) {
        trvx::apoyo::EscribirFichero(dir / ("w" + std::to_string(k)), std::to_string(k));
        p.Sumar(1);
    });
    EXPECT_TRUE(ok);
    const auto arbol = trvx::apoyo::ArbolFicheros(dir.Ruta());
    ASSERT_EQ(arbol.size(), 4u);
    EXPECT_EQ(arbol.at("w3"), "3");
}

TEST(Trabajadores, FailureOrCrashOfOneWorkerIsReportedAfterAllEnded) {
    trvx::apoyo::DirectorioTemporal dir;
    for (int modo : {0, 1, 2}) {
        const bool ok = trvx::EjecutarTrabajadores({3, 0}, [&](int k, trvx::ContadorProgreso&) {
            if (k == 2) {
                if (modo == 0) throw trvx::ErrorFatal("", "worker fails");
                if (modo == 1) std::raise(SIGKILL);
                throw std::runtime_error("other failure");
            }
            trvx::apoyo::EscribirFichero(dir / ("m" + std::to_string(modo) + "w" + std::to_string(k)), "x");
        });
        EXPECT_FALSE(ok) << "mode " << modo;
    }
    EXPECT_EQ(trvx::apoyo::ArbolFicheros(dir.Ruta()).size(), 6u);  // workers 1 and 3 of every mode
}

}  // namespace
