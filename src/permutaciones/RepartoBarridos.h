#pragma once
// Sweeps dealt to threads: tasks 0..T-1 taken in turn by `hilos` threads,
// each with its own BarridoCompanero over the same prepared tables. A task
// writes its own figures, so nothing depends on the deal. The calling
// thread waits and, now and then, reports the sweeps done.
#include <cstdint>
#include <functional>

#include "permutaciones/BarridoCompanero.h"

namespace trvx {

// tarea(barrido, t) runs task t and returns the sweeps it made; `total` is
// the sweeps of all tasks, for `progreso` (when set; called from the
// calling thread, last with (total, total)). The first exception of a task
// stops the others and is passed on once every thread has ended. Throws
// std::bad_alloc.
void RepartirBarridos(const PreparadoCompaneros& d, int hilos, std::uint64_t tareas, std::uint64_t total,
                      const std::function<std::uint64_t(BarridoCompanero& barrido, std::uint64_t t)>& tarea,
                      const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso);

}  // namespace trvx
