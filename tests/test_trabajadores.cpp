// Worker fan-out: every worker runs once, and any failure is told.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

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

// Waits up to 20 s for cond; true when it held.
template <class Cond>
bool Esperar(Cond&& cond) {
    for (int i = 0; i < 4000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

TEST(Trabajadores, ProcessorsOfEndedWorkersAreLentToTheWorkerWithTheMostWorkLeft) {
    trvx::apoyo::DirectorioTemporal dir;
    // Four processors. Workers 1-3 end at once; the long worker 4 is lent
    // the three processors they held.
    trvx::OpcionesTrabajadores o;
    o.numTrabajadores = 4;
    o.maxSimultaneos = 4;
    o.trabajoTotal = 10;
    o.pesos = {1, 1, 1, 7};
    EXPECT_TRUE(trvx::EjecutarTrabajadores(o, [&](int k, trvx::ContadorProgreso& p) {
        if (k < 4) return;
        Esperar([&] { return p.Prestados() == 3; });
        trvx::apoyo::EscribirFichero(dir / "w4", std::to_string(p.Prestados()));
    }));
    EXPECT_EQ(trvx::apoyo::LeerFichero(dir / "w4"), "3");

    // Workers 1 and 2 have the same weight, but worker 1 says it has done
    // all of its work: both processors go to worker 2, none to worker 1.
    o.trabajoTotal = 12;
    o.pesos = {5, 5, 1, 1};
    EXPECT_TRUE(trvx::EjecutarTrabajadores(o, [&](int k, trvx::ContadorProgreso& p) {
        if (k == 1) {
            p.Sumar(5);
            Esperar([&] { return trvx::apoyo::Existe(dir / "v2"); });
            trvx::apoyo::EscribirFichero(dir / "v1", std::to_string(p.Prestados()));
        } else if (k == 2) {
            Esperar([&] { return p.Prestados() == 2; });
            trvx::apoyo::EscribirFichero(dir / "v2", std::to_string(p.Prestados()));
            // Alive until worker 1 has looked, so that nothing changes the deal.
            Esperar([&] { return trvx::apoyo::Existe(dir / "v1"); });
        }
    }));
    EXPECT_EQ(trvx::apoyo::LeerFichero(dir / "v2"), "2");
    EXPECT_EQ(trvx::apoyo::LeerFichero(dir / "v1"), "0");
}

}  // namespace
