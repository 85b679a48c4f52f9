#pragma once
// Tasks of a worker computed in parallel, consumed in order.
//
// A worker's sweep is cut into tasks 0..T-1 whose results are used strictly
// in task order (that is the order in which the worker writes). Computing a
// task must touch nothing the consumer touches. The worker's own thread
// computes and consumes; while the driver lends the worker idle processors
// (ContadorProgreso::Prestados), as many helper threads compute tasks ahead
// of the consumer. Results may then be kept in a ring of Ventana() slots:
// task t is computed only after task t - Ventana() has been consumed.
//
// The lent count is read at the start of a call and after each consumed
// task; a helper beyond it parks after its current task, and so does one
// that finds no task of the call left to take. Parked helper threads stay
// for the next call.
//
// With nothing lent, tasks are computed and consumed one after the other on
// the worker's thread, as a sweep without helpers would.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "control/Trabajadores.h"

namespace trvx {

class TareasOrdenadas {
public:
    // preparar(h) runs on the worker's thread before helper h (1, 2, ...)
    // first computes, so that per-thread scratch exists before it is used.
    TareasOrdenadas(ContadorProgreso& reserva, int maxAyudantes, int ventana, std::function<void(int h)> preparar);
    // Stops the helper threads.
    ~TareasOrdenadas();
    TareasOrdenadas(const TareasOrdenadas&) = delete;
    TareasOrdenadas& operator=(const TareasOrdenadas&) = delete;

    int Ventana() const { return ventana_; }
    int Ayudantes() const { return static_cast<int>(ayudantes_.size()); }

    // Runs tasks 0..total-1: calcular(h, t) on some thread h (0 is the
    // worker's own), then consumir(t) on the worker's thread, in increasing
    // t. An exception from either ends the call once no helper is inside a
    // task of it, and is passed on (the first one from a helper).
    void Ejecutar(std::int64_t total, const std::function<void(int h, std::int64_t t)>& calcular,
                  const std::function<void(std::int64_t t)>& consumir);

private:
    bool Disponible() const;
    // With m_ held: wakes parked helpers, then starts new ones, up to the
    // lent count.
    void Reclutar();
    void Aparcar(int h);
    void Ayudar(int h);

    ContadorProgreso& reserva_;
    const int maxAyudantes_;
    const int ventana_;
    std::function<void(int)> preparar_;

    std::mutex m_;
    std::condition_variable cambio_;
    // Under m_: the call in progress.
    const std::function<void(int, std::int64_t)>* calcular_ = nullptr;
    std::int64_t total_ = 0, siguiente_ = 0, consumidas_ = 0;
    std::vector<char> hechas_;  // ring: task t computed
    std::vector<char> activos_; // helper h (element h - 1) may take tasks
    int numActivos_ = 0;
    int dentro_ = 0;            // helpers inside calcular
    bool parar_ = false;
    std::exception_ptr error_;

    std::vector<std::thread> ayudantes_;
};

}  // namespace trvx
