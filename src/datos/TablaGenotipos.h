#pragma once
// One study's genotypes for one group of individuals (cases, controls or
// filter controls), stored as bit planes.
//
// Conventions every kernel may rely on:
// - Variables are numbered from 1 (line v of the study file is variable v).
// - For every variable there are four planes, one per code 0, 1, 2, 3; bit j
//   of a plane (individual j + 1) is set when the individual has that code.
//   A code 4..9 is in no plane: neither a genotype group nor missing.
// - A plane is Palabras() 64-bit words long; padding bits past the last
//   individual are always zero, so popcounts need no masking.
// - The four planes of a variable lie next to each other, and every plane
//   starts on a 64-byte boundary when Palabras() is a multiple of 8.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "control/Memoria.h"

namespace trvx {

class TablaGenotipos {
public:
    TablaGenotipos() = default;
    // Allocates `numVariables` variables of `numIndividuos` individuals, all
    // planes empty (every individual in no plane). Throws std::bad_alloc.
    TablaGenotipos(std::int32_t numVariables, std::int64_t numIndividuos);

    std::int32_t NumVariables() const { return numVariables_; }
    std::int64_t NumIndividuos() const { return numIndividuos_; }
    std::size_t Palabras() const { return palabras_; }
    // Bytes held by the planes.
    std::size_t Bytes() const { return tam_ * sizeof(std::uint64_t); }
    // Bytes a table of that size allocates; the largest 64-bit value when
    // the size does not fit (no machine has that much memory).
    static std::uint64_t BytesNecesarios(std::int32_t numVariables, std::int64_t numIndividuos);

    // Plane of code `codigo` (0..3) of variable `v` (1-based).
    const std::uint64_t* Plano(std::int32_t v, int codigo) const {
        return datos_.get() + (static_cast<std::size_t>(v - 1) * 4 + static_cast<std::size_t>(codigo)) * palabras_;
    }
    // Code of individual `j` (1-based) for variable `v`: 0..3, or 4 for a
    // code that is in no plane (4..9).
    int Codigo(std::int32_t v, std::int64_t j) const;

    // Fills variable `v` from one line of a study file: character i is
    // individual i + 1; a digit gives its value, any other character 0; a
    // line shorter than the individual count is padded with 0; characters
    // past the count are ignored.
    void RellenarVariable(std::int32_t v, std::string_view linea);

    // True once any variable was filled with a code 4..9 (an individual in
    // no plane). While false, every individual of every variable is in
    // exactly one of the four planes.
    bool TieneOtrosCodigos() const { return otrosCodigos_; }

private:
    std::uint64_t* PlanoEscritura(std::int32_t v, int codigo) {
        return datos_.get() + (static_cast<std::size_t>(v - 1) * 4 + static_cast<std::size_t>(codigo)) * palabras_;
    }
    std::int32_t numVariables_ = 0;
    std::int64_t numIndividuos_ = 0;
    std::size_t palabras_ = 0;
    std::size_t tam_ = 0;
    bool otrosCodigos_ = false;
    TablaReservada<std::uint64_t> datos_;
};

inline int Popcount(std::uint64_t x) { return std::popcount(x); }

}  // namespace trvx
