#pragma once
// A copy of one table's planes interleaved by variable, the layout of the
// block kernels (escaneo/nucleos/NucleoBloque.h).
//
// Variables are taken 16 at a time (a block: variables 16b + 1 .. 16b + 16
// for block b = 0, 1, ...). Within a block, for each 32-bit word i of the
// individuals and each stored plane, the words of the 16 variables lie next
// to each other: 64 bytes, one 512-bit vector, 64-byte aligned. Lanes past
// the last variable and bits past the last individual are zero.
//
// Stored planes, in this order: codes 1, 2, 3 and, only where the table
// holds codes 4..9, code 0. Without codes 4..9 every individual is in
// exactly one plane, so the missing count of a combination follows from its
// carrier counts and the code-0 plane is not needed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "control/Memoria.h"
#include "datos/TablaGenotipos.h"

namespace trvx {

class TablaEntrelazada {
public:
    static constexpr int kCarriles = 16;  // variables per block

    TablaEntrelazada() = default;
    // Throws std::bad_alloc.
    explicit TablaEntrelazada(const TablaGenotipos& t);
    // A table of empty variables, to be filled one variable at a time with
    // CopiarVariable; `planos` is 4 when a variable may hold a code 4..9 (in
    // no plane). Throws std::bad_alloc.
    TablaEntrelazada(std::int32_t numVariables, std::int32_t numIndividuos, int planos);
    // Variable v (1-based) takes the planes of row `fila` of `t`, which has
    // this table's individuals and no code 4..9 where Planos() is 3.
    void CopiarVariable(std::int32_t v, const TablaGenotipos& t, std::int32_t fila);

    std::int32_t NumVariables() const { return numVariables_; }
    std::int32_t NumIndividuos() const { return numIndividuos_; }
    std::int32_t NumBloques() const { return (numVariables_ + kCarriles - 1) / kCarriles; }
    // 32-bit words per plane.
    std::size_t Palabras() const { return palabras_; }
    // 3, or 4 when the code-0 plane is stored.
    int Planos() const { return planos_; }
    // Bytes held.
    std::size_t Bytes() const {
        return tam_ * sizeof(std::uint32_t) + totales_.size() * sizeof(std::int32_t) +
               presentes_.size() * sizeof(std::uint32_t);
    }

    // Block b (0-based): Palabras() * Planos() vectors of 16 words.
    const std::uint32_t* Bloque(std::int32_t b) const {
        return datos_.get() + static_cast<std::size_t>(b) * PalabrasBloque();
    }
    // Carriers of block b: 3 * 16 counts, for codes 1, 2, 3 in turn the
    // individuals of each lane's variable that hold the code (0 past the
    // last variable).
    const std::int32_t* Totales(std::int32_t b) const {
        return totales_.data() + static_cast<std::size_t>(b) * 3 * kCarriles;
    }
    // Word i of the individuals that hold a code 1, 2 or 3 in some variable
    // (at least those: a variable copied twice leaves the bits of both).
    // The others, such as the missing codes an import pads a group with, are
    // in no variable's planes 1..3.
    std::uint32_t Presentes(std::size_t i) const { return presentes_[i]; }
    // Word i of stored plane p (0: code 1, 1: code 2, 2: code 3, 3: code 0)
    // of variable v (1-based).
    std::uint32_t Palabra(std::int32_t v, int p, std::size_t i) const {
        const std::size_t b = static_cast<std::size_t>(v - 1) / kCarriles;
        const std::size_t l = static_cast<std::size_t>(v - 1) % kCarriles;
        return datos_.get()[b * PalabrasBloque() + (i * static_cast<std::size_t>(planos_) + static_cast<std::size_t>(p)) *
                                                       kCarriles +
                            l];
    }

private:
    // CopiarVariable, gathering the individuals present in `presentes`.
    void CopiarVariable(std::int32_t v, const TablaGenotipos& t, std::int32_t fila, std::uint32_t* presentes);
    std::size_t PalabrasBloque() const { return palabras_ * static_cast<std::size_t>(planos_) * kCarriles; }
    std::int32_t numVariables_ = 0;
    std::int32_t numIndividuos_ = 0;
    std::size_t palabras_ = 0;
    int planos_ = 3;
    std::size_t tam_ = 0;
    TablaReservada<std::uint32_t> datos_;
    std::vector<std::int32_t> totales_;
    std::vector<std::uint32_t> presentes_;
};

}  // namespace trvx
