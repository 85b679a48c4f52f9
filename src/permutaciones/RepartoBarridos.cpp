/*
 * Runs numbered tasks on a pool of threads that draw the next number from one shared atomic
 * counter, so a slow task holds up only its own thread. The calling thread waits on a condition
 * variable until the count of live workers reaches zero, waking at intervals to report progress.
 * The mutex guards that count and the first exception, while the counters and the stop flag are
 * atomic.
 */
#include "permutaciones/RepartoBarridos.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace trvx {

namespace {

class Reparto {
public:
    Reparto(const PreparadoCompaneros& d, std::uint64_t tareas,
            const std::function<std::uint64_t(BarridoCompanero&, std::uint64_t)>& tarea)
        : d_(d), tareas_(tareas), tarea_(tarea) {}

    void Ejecutar(int hilos, std::uint64_t total, const std::function<void(std::uint64_t, std::uint64_t)>& progreso) {
        // Declared outside the try so that the catch sets parar_ before the destructors join;
        // otherwise the join would wait for every remaining task.
        std::vector<std::jthread> trabajadores;
        try {
            // Set in full before the first thread starts, since a worker may end and decrement it
            // at once.
            vivos_ = hilos;
            for (int h = 0; h < hilos; ++h) trabajadores.emplace_back([this] { Trabajar(); });
            std::unique_lock<std::mutex> l(m_);
            while (vivos_ > 0) {
                fin_.wait_for(l, std::chrono::milliseconds(100), [this] { return vivos_ == 0; });
                if (vivos_ == 0 || !progreso) continue;
                // Released during the callback, so workers can finish or record an error
                // meanwhile.
                l.unlock();
                progreso(hechos_.load(std::memory_order_relaxed), total);
                l.lock();
            }
        } catch (...) {
            parar_ = true;
            throw;  // the threads are joined on the way out
        }
        trabajadores.clear();
        if (error_) std::rethrow_exception(error_);
        if (progreso) progreso(total, total);
    }

private:
    void Trabajar() {
        try {
            BarridoCompanero barrido(d_);
            // Each number goes to one thread: with 3 tasks and 2 threads, draws 0 to 2 run and
            // draws 3 and 4 end the loops.
            for (std::uint64_t t; !parar_ && (t = siguiente_.fetch_add(1)) < tareas_;)
                hechos_.fetch_add(tarea_(barrido, t), std::memory_order_relaxed);
        } catch (...) {
            std::lock_guard<std::mutex> l(m_);
            if (!error_) error_ = std::current_exception();
            parar_ = true;
        }
        // Reached after a failure too; without this decrement Ejecutar would wait forever.
        std::lock_guard<std::mutex> l(m_);
        --vivos_;
        fin_.notify_all();
    }

    const PreparadoCompaneros& d_;
    std::uint64_t tareas_;
    const std::function<std::uint64_t(BarridoCompanero&, std::uint64_t)>& tarea_;
    std::atomic<std::uint64_t> siguiente_{0}, hechos_{0};
    std::atomic<bool> parar_{false};
    std::mutex m_;
    std::condition_variable fin_;
    int vivos_ = 0;
    std::exception_ptr error_;
};

}  // namespace

void RepartirBarridos(const PreparadoCompaneros& d, int hilos, std::uint64_t tareas, std::uint64_t total,
                      const std::function<std::uint64_t(BarridoCompanero& barrido, std::uint64_t t)>& tarea,
                      const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso) {
    Reparto r(d, tareas, tarea);
    r.Ejecutar(hilos, total, progreso);
}

}  // namespace trvx
