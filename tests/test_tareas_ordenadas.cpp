// Tasks computed by the worker's thread and by helper threads on processors
// the driver lends, consumed in task order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control/TareasOrdenadas.h"

namespace {

using namespace trvx;

// Runs `total` tasks whose result is a function of t; checks that each is
// computed once, within the window, and consumed in order with its result.
struct Registro {
    std::vector<std::atomic<int>> calculos;
    std::vector<std::int64_t> resultados;  // ring of the window
    std::vector<std::int64_t> consumidas;
    std::atomic<std::int64_t> hechas{0};   // tasks consumed so far
    std::atomic<int> deAyudantes{0};
    std::atomic<bool> fueraDeVentana{false};
    Registro(std::int64_t total, int ventana) : calculos(static_cast<std::size_t>(total)), resultados(ventana) {}
};

TEST(TareasOrdenadas, WithoutAProcessorToBorrowTheWorkerComputesEachTaskJustBeforeUsingIt) {
    ContadorProgreso sinReserva;
    TareasOrdenadas tareas(sinReserva, 4, 8, [](int) {});
    std::vector<std::int64_t> orden;
    tareas.Ejecutar(
        20, [&](int h, std::int64_t t) { orden.push_back(h == 0 ? t : -1000); },
        [&](std::int64_t t) { orden.push_back(-(t + 1)); });
    std::vector<std::int64_t> esperado;
    for (std::int64_t t = 0; t < 20; ++t) {
        esperado.push_back(t);
        esperado.push_back(-(t + 1));
    }
    EXPECT_EQ(orden, esperado);
    EXPECT_EQ(tareas.Ayudantes(), 0);
}

TEST(TareasOrdenadas, HelpersComputeAheadWithinTheWindowAndTasksAreConsumedInOrder) {
    std::int64_t prestados = 3;
    ContadorProgreso progreso(nullptr, &prestados);
    const int ventana = 6;
    std::vector<int> preparados;
    {
        TareasOrdenadas tareas(progreso, 8, ventana, [&](int h) { preparados.push_back(h); });
        for (const std::int64_t total : {std::int64_t{1}, std::int64_t{300}, std::int64_t{0}, std::int64_t{57}}) {
            Registro r(total, ventana);
            // The worker's thread waits on its sixth task until a helper has
            // computed one, so that helpers are seen at work.
            std::mutex m;
            std::condition_variable cv;
            tareas.Ejecutar(
                total,
                [&](int h, std::int64_t t) {
                    if (t >= r.hechas.load() + ventana) r.fueraDeVentana = true;
                    r.calculos[static_cast<std::size_t>(t)]++;
                    r.resultados[static_cast<std::size_t>(t % ventana)] = 7 * t + 1;
                    if (h != 0) {
                        std::lock_guard<std::mutex> l(m);
                        ++r.deAyudantes;
                        cv.notify_all();
                    } else if (t == 5 && total > 100) {
                        std::unique_lock<std::mutex> l(m);
                        cv.wait_for(l, std::chrono::seconds(30), [&] { return r.deAyudantes > 0; });
                    }
                },
                [&](std::int64_t t) {
                    r.consumidas.push_back(r.resultados[static_cast<std::size_t>(t % ventana)]);
                    r.hechas = t + 1;
                });
            std::vector<std::int64_t> esperado;
            for (std::int64_t t = 0; t < total; ++t) esperado.push_back(7 * t + 1);
            EXPECT_EQ(r.consumidas, esperado) << total;
            for (std::int64_t t = 0; t < total; ++t) EXPECT_EQ(r.calculos[static_cast<std::size_t>(t)], 1) << t;
            EXPECT_FALSE(r.fueraDeVentana) << total;
            if (total > 100) {
                EXPECT_GT(r.deAyudantes, 0);
            }
        }
        // Three processors lent: three helpers, each prepared once before it
        // first ran, kept for the later calls.
        EXPECT_EQ(tareas.Ayudantes(), 3);
        EXPECT_EQ(preparados, (std::vector<int>{1, 2, 3}));
    }
}

TEST(TareasOrdenadas, AHelperBeyondTheLentCountParksAfterItsCurrentTask) {
    std::int64_t prestados = 4;
    ContadorProgreso progreso(nullptr, &prestados);
    TareasOrdenadas tareas(progreso, 8, 16, [](int) {});
    // The count drops to 1 when task 20 is consumed: from then on each
    // helper starts at most one more task, and only one goes on.
    std::mutex m;
    std::map<int, int> despues;  // helper -> tasks started after the drop
    bool bajado = false;
    std::vector<std::int64_t> consumidas;
    tareas.Ejecutar(
        400,
        [&](int h, std::int64_t) {
            {
                std::lock_guard<std::mutex> l(m);
                if (bajado && h != 0) ++despues[h];
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        },
        [&](std::int64_t t) {
            consumidas.push_back(t);
            if (t == 20) {
                std::lock_guard<std::mutex> l(m);
                prestados = 1;
                bajado = true;
            }
        });
    ASSERT_EQ(consumidas.size(), 400u);
    for (std::int64_t t = 0; t < 400; ++t) EXPECT_EQ(consumidas[static_cast<std::size_t>(t)], t);
    EXPECT_EQ(tareas.Ayudantes(), 4);
    int siguen = 0;
    for (const auto& [h, n] : despues) {
        if (n > 1) ++siguen;
    }
    EXPECT_LE(siguen, 1) << "more helpers went on than the one processor still lent";
}

TEST(TareasOrdenadas, AFailureInAHelperOrInTheConsumerEndsTheCallAndTheObjectStaysUsable) {
    std::int64_t prestados = 2;
    ContadorProgreso progreso(nullptr, &prestados);
    {
        TareasOrdenadas tareas(progreso, 2, 4, [](int) {});
        // Every task computed by a helper fails (the worker's thread waits
        // on its fourth task until one has); whichever fails first, the call
        // ends with that error once no helper is inside a task.
        std::atomic<int> dentro{0};
        std::mutex m;
        std::condition_variable cv;
        bool ayudo = false, fallo = false;
        try {
            tareas.Ejecutar(
                1000,
                [&](int h, std::int64_t t) {
                    ++dentro;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    --dentro;
                    if (h != 0) {
                        {
                            std::lock_guard<std::mutex> l(m);
                            ayudo = true;
                        }
                        cv.notify_all();
                        throw std::runtime_error("helper failed");
                    }
                    if (t == 3) {
                        std::unique_lock<std::mutex> l(m);
                        cv.wait_for(l, std::chrono::seconds(30), [&] { return ayudo; });
                    }
                },
                [](std::int64_t) {});
        } catch (const std::runtime_error& e) {
            fallo = std::string(e.what()) == "helper failed";
        }
        EXPECT_TRUE(fallo);
        EXPECT_EQ(dentro, 0) << "a helper was still inside a task of the ended call";
        EXPECT_THROW(tareas.Ejecutar(
                         50, [](int, std::int64_t) {},
                         [](std::int64_t t) {
                             if (t == 20) throw std::logic_error("consumer failed");
                         }),
                     std::logic_error);
        // The next call runs every task again, in order.
        std::vector<std::int64_t> consumidas;
        tareas.Ejecutar(
            30, [](int, std::int64_t) {}, [&](std::int64_t t) { consumidas.push_back(t); });
        ASSERT_EQ(consumidas.size(), 30u);
        for (std::int64_t t = 0; t < 30; ++t) EXPECT_EQ(consumidas[static_cast<std::size_t>(t)], t);
    }
}

}  // namespace
