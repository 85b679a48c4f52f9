/*
 * Scatters a table's bit planes into blocks of 16 variables, one variable at a time, each writing
 * its own lane at a stride of 16 words. The sizing constructor runs first, by delegation, so the
 * buffers have their full size before a thread starts. Threads then claim runs of blocks from one
 * atomic counter and write to separate blocks and totals. The presence masks would be shared
 * between them, so each thread gathers its own, and these are merged by OR after the join.
 */
#include "escaneo/nucleos/TablaEntrelazada.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "control/Memoria.h"
#include "control/Trabajadores.h"

namespace trvx {

TablaEntrelazada::TablaEntrelazada(const TablaGenotipos& t)
    : TablaEntrelazada(t.NumVariables(), static_cast<std::int32_t>(t.NumIndividuos()), t.TieneOtrosCodigos() ? 4 : 3) {
    // Blocks are filled apart, by as many threads as there are processors
    // for a large table: a genome-scale copy took a tenth of a second, most
    // of it the first touch of its pages, while every worker waited. Each
    // thread takes runs of blocks and gathers its own present individuals.
    constexpr std::int32_t kTramo = 64;  // blocks a thread takes at a time
    // A run is 64 blocks, or 1024 variables, and a helper starts only from 8 runs on: 5000
    // variables give 313 blocks, 5 runs and, as 5 / 4 is 1, one thread.
    const std::int32_t tramos = (NumBloques() + kTramo - 1) / kTramo;
    const int hilos = std::max(1, std::min(ProcesadoresDisponibles(), tramos / 4));
    std::vector<std::vector<std::uint32_t>> presentes(static_cast<std::size_t>(hilos),
                                                      std::vector<std::uint32_t>(palabras_, 0));
    std::atomic<std::int32_t> siguiente{0};
    const auto llenar = [&](std::size_t h) {
        for (std::int32_t i; (i = siguiente.fetch_add(1)) < tramos;) {
            const std::int32_t v0 = i * kTramo * kCarriles + 1;
            const std::int32_t v1 = std::min(numVariables_, (i + 1) * kTramo * kCarriles);
            for (std::int32_t v = v0; v <= v1; ++v) CopiarVariable(v, t, v, presentes[h].data());
        }
    };
    {
        // Leaving this scope joins the helpers, so the merge below reads finished masks.
        std::vector<std::jthread> ayudantes;
        for (std::size_t h = 1; h < presentes.size(); ++h) {
            try {
                ayudantes.emplace_back(llenar, h);
            } catch (const std::system_error&) {
                break;  // no further thread: those started and this one fill the rest
            }
        }
        llenar(0);
    }
    for (const auto& p : presentes)
        for (std::size_t i = 0; i < palabras_; ++i) presentes_[i] |= p[i];
}

TablaEntrelazada::TablaEntrelazada(std::int32_t numVariables, std::int32_t numIndividuos, int planos)
    : numVariables_(numVariables),
      numIndividuos_(numIndividuos),
      palabras_(static_cast<std::size_t>((static_cast<std::int64_t>(numIndividuos) + 31) / 32)),
      planos_(planos) {
    tam_ = static_cast<std::size_t>(NumBloques()) * PalabrasBloque();
    totales_.assign(static_cast<std::size_t>(NumBloques()) * 3 * kCarriles, 0);
    presentes_.assign(palabras_, 0);
    const std::size_t bytes = ((tam_ * sizeof(std::uint32_t) + 63) / 64) * 64;
    // With no variables or no individuals there is nothing to reserve; the totals and masks
    // already have their sizes.
    if (bytes == 0) return;
    datos_ = ReservarTablaDe<std::uint32_t>(bytes);
}

void TablaEntrelazada::CopiarVariable(std::int32_t v, const TablaGenotipos& t, std::int32_t fila) {
    CopiarVariable(v, t, fila, presentes_.data());
}

void TablaEntrelazada::CopiarVariable(std::int32_t v, const TablaGenotipos& t, std::int32_t fila,
                                      std::uint32_t* presentes) {
    static constexpr int kCodigo[4] = {1, 2, 3, 0};
    const std::size_t b = static_cast<std::size_t>(v - 1) / kCarriles;
    const std::size_t l = static_cast<std::size_t>(v - 1) % kCarriles;
    std::uint32_t* bloque = datos_.get() + b * PalabrasBloque();
    for (int q = 0; q < planos_; ++q) {
        const std::uint64_t* plano = t.Plano(fila, kCodigo[q]);
        for (std::size_t i = 0; i < palabras_; ++i) {
            const std::uint64_t palabra = plano[i / 2];
            // Even i takes the low half of the 64-bit word and odd i the high half, which keeps
            // the individuals in order.
            const auto w = static_cast<std::uint32_t>(i % 2 ? palabra >> 32 : palabra);
            // With 3 planes, word i = 2 of plane q = 1 of variable 18 (block 1, lane 1) goes to (2
            // * 3 + 1) * 16 + 1 = 113 within its block.
            bloque[(i * static_cast<std::size_t>(planos_) + static_cast<std::size_t>(q)) * kCarriles + l] = w;
            if (q < 3) presentes[i] |= w;
        }
        if (q < 3) {
            std::int32_t n = 0;
            for (std::size_t i = 0; i < t.Palabras(); ++i) n += std::popcount(plano[i]);
            // Assigned, not added: copying into v again replaces its total.
            totales_[(b * 3 + static_cast<std::size_t>(q)) * kCarriles + l] = n;
        }
    }
}

}  // namespace trvx
