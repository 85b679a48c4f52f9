#include "informe/cifras/Clasificacion.h"

#include <algorithm>
#include <new>
#include <string>

#include "control/Memoria.h"

namespace trvx {

void Clasificacion::Anadir(const FilaInforme& f) {
    ++vistas_;
    if (filtro_ && !filtro_->Admite(f)) return;
    try {
        if (!limite_) {
            filas_.push_back(f);
            return;
        }
        if (*limite_ == 0) return;
        // Max-heap under VaAntes: its top is the row ranked last.
        if (filas_.size() < *limite_) {
            filas_.push_back(f);
            std::push_heap(filas_.begin(), filas_.end(), VaAntes);
        } else if (VaAntes(f, filas_.front())) {
            std::pop_heap(filas_.begin(), filas_.end(), VaAntes);
            filas_.back() = f;
            std::push_heap(filas_.begin(), filas_.end(), VaAntes);
        }
    } catch (const std::bad_alloc&) {
        // The storage of the rows doubles as it grows.
        FaltaMemoria("",
                     "the " + std::to_string(filas_.size() + 1) + " rows of the report kept so far (--top N keeps fewer)",
                     MultiplicarSaturado(filas_.size() * 2, sizeof(FilaInforme)));
    }
}

std::vector<FilaInforme> Clasificacion::Ordenadas() {
    std::vector<FilaInforme> r = std::move(filas_);
    filas_.clear();
    // Reading orders are distinct, so the order is total and no stable sort
    // is needed.
    std::sort(r.begin(), r.end(), VaAntes);
    return r;
}

}  // namespace trvx
