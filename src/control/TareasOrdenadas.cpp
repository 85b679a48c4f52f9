/*
 * Computes numbered tasks on the calling thread and on helper threads while the caller alone
 * consumes them in order. Ejecutar publishes the call's state under m_, Reclutar wakes or starts
 * helpers, and each helper loops in Ayudar, taking the next number and marking its ring slot when
 * done. The mutex is released around calcular and consumir, so only the bookkeeping is serialized.
 */
#include "control/TareasOrdenadas.h"

#include <algorithm>
#include <utility>

namespace trvx {

// The window is at least 1 because it serves as a modulus. hechas_ is sized from ventana_, which
// must therefore stay declared before it.
TareasOrdenadas::TareasOrdenadas(ContadorProgreso& reserva, int maxAyudantes, int ventana,
                                 std::function<void(int)> preparar)
    : reserva_(reserva),
      maxAyudantes_(maxAyudantes < 0 ? 0 : maxAyudantes),
      ventana_(ventana < 1 ? 1 : ventana),
      preparar_(std::move(preparar)),
      hechas_(static_cast<std::size_t>(ventana_), 0) {}

TareasOrdenadas::~TareasOrdenadas() {
    {
        // Helpers need m_ to see parar_ and return, so the lock is dropped before the joins.
        std::lock_guard<std::mutex> l(m_);
        parar_ = true;
    }
    cambio_.notify_all();
    for (std::thread& t : ayudantes_) t.join();
}

// Called with m_ held. With a window of 4 and 2 tasks consumed, tasks up to 5 may be taken; task 6
// would share slot 2 with task 2, not yet consumed.
bool TareasOrdenadas::Disponible() const {
    return calcular_ && !error_ && siguiente_ < total_ && siguiente_ < consumidas_ + ventana_;
}

void TareasOrdenadas::Reclutar() {
    if (!calcular_ || siguiente_ >= total_) return;
    const int quiero = std::min(reserva_.Prestados(), maxAyudantes_);
    if (numActivos_ >= quiero) return;
    for (std::size_t i = 0; i < activos_.size() && numActivos_ < quiero; ++i)
        if (!activos_[i]) {
            activos_[i] = 1;
            ++numActivos_;
        }
    cambio_.notify_all();
    while (numActivos_ < quiero) {
        const int h = static_cast<int>(ayudantes_.size()) + 1;
        try {
            preparar_(h);
            activos_.push_back(1);
            ++numActivos_;
            ayudantes_.emplace_back([this, h] { Ayudar(h); });
        } catch (...) {
            // No helper after all (no memory for its scratch, or no thread):
            // the sweep goes on with those it has.
            if (activos_.size() > ayudantes_.size()) {
                activos_.pop_back();
                --numActivos_;
            }
            return;
        }
    }
}

void TareasOrdenadas::Aparcar(int h) {
    char& activo = activos_[static_cast<std::size_t>(h - 1)];
    // Parking twice must not lower numActivos_ twice, since Cierre parks every helper again.
    if (!activo) return;
    activo = 0;
    --numActivos_;
}

void TareasOrdenadas::Ayudar(int h) {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cambio_.wait(l, [this, h] { return parar_ || (activos_[static_cast<std::size_t>(h - 1)] && Disponible()); });
        if (parar_) return;
        const std::int64_t t = siguiente_++;
        // Copied under the lock because Cierre clears calcular_; the function itself outlives the
        // task, as Cierre waits for dentro_ to reach 0.
        const auto* calcular = calcular_;
        ++dentro_;
        l.unlock();
        std::exception_ptr e;
        try {
            (*calcular)(h, t);
        } catch (...) {
            e = std::current_exception();
        }
        l.lock();
        if (e && !error_) error_ = e;
        hechas_[static_cast<std::size_t>(t % ventana_)] = 1;
        // Parks when nothing is left to take or fewer processors are lent.
        if (siguiente_ >= total_ || error_ || numActivos_ > std::min(reserva_.Prestados(), maxAyudantes_)) Aparcar(h);
        --dentro_;
        cambio_.notify_all();
    }
}

void TareasOrdenadas::Ejecutar(std::int64_t total, const std::function<void(int, std::int64_t)>& calcular,
                               const std::function<void(std::int64_t)>& consumir) {
    if (total <= 0) return;
    std::unique_lock<std::mutex> l(m_);
    calcular_ = &calcular;
    total_ = total;
    siguiente_ = consumidas_ = 0;
    error_ = nullptr;
    // A call ended by an exception can leave slots marked.
    std::fill(hechas_.begin(), hechas_.end(), 0);
    // However the call ends, no helper is still inside a task of it, and
    // every helper is parked.
    struct Cierre {
        TareasOrdenadas& t;
        std::unique_lock<std::mutex>& l;
        ~Cierre() {
            // An exception from consumir or calcular arrives here with the mutex released.
            if (!l.owns_lock()) l.lock();
            t.calcular_ = nullptr;
            t.cambio_.wait(l, [this] { return t.dentro_ == 0; });
            for (int h = 1; h <= static_cast<int>(t.activos_.size()); ++h) t.Aparcar(h);
        }
    } cierre{*this, l};
    Reclutar();
    while (consumidas_ < total_) {
        if (error_) std::rethrow_exception(error_);
        const std::size_t r = static_cast<std::size_t>(consumidas_ % ventana_);
        if (hechas_[r]) {
            hechas_[r] = 0;
            const std::int64_t t = consumidas_;
            l.unlock();
            consumir(t);
            l.lock();
            // Counted only after consumir returns, so the slot is not reused while its result is
            // being read.
            ++consumidas_;
            Reclutar();
            cambio_.notify_all();  // a slot is free
        } else if (Disponible()) {
            const std::int64_t t = siguiente_++;
            l.unlock();
            calcular(0, t);
            l.lock();
            hechas_[static_cast<std::size_t>(t % ventana_)] = 1;
        } else {
            // Reached when the next task to consume is still inside a helper, which notifies on
            // finishing; the loop tests everything again.
            cambio_.wait(l);
        }
    }
}

}  // namespace trvx
