#pragma once
// The relabelling of cases and controls of one permutation, study by study.
// It is part of the permutations file's meaning, so that anyone can make
// permutation p again from the seed alone, whatever split the run had:
//
// - the list of study s (1-based): the individuals of F<s> then of C<s>, in
//   file order, that hold at least one code other than 0 (missing); an
//   individual missing in every variable (an import's padding) keeps its
//   group;
// - Fisher-Yates on that list: for j from n - 1 down to 1, swap items j and
//   (next() mod (j + 1));
// - next() is SplitMix64 from the state (S * 0x9E3779B97F4A7C15) XOR
//   (p * 0xBF58476D1CE4E5B9) XOR (s * 0x94D049BB133111EB), mod 2^64, with S
//   the seed;
// - the first positions of the shuffled list, as many as the study has such
//   cases, are the permutation's cases; the rest are its controls.
#include <cstdint>
#include <vector>

#include "datos/TablaGenotipos.h"
#include "estadistica/SplitMix64.h"
#include "escaneo/nucleos/TablaEntrelazada.h"

namespace trvx {

// The generator of study s in permutation p.
SplitMix64 GeneradorPermutacion(std::uint64_t semilla, std::uint64_t p, std::uint64_t s);

// Fisher-Yates on `lista` with the generator.
void Barajar(std::vector<std::int32_t>& lista, SplitMix64& azar);

// The individuals of a table that hold a code other than 0 in some variable
// (0-based).
std::vector<std::int32_t> IndividuosConDatos(const TablaGenotipos& t);

// A study's list before the shuffle: its case and control individuals that
// hold data, the same for every permutation.
struct ListaEstudio {
    std::vector<std::int32_t> casos, controles;
};
ListaEstudio ListarEstudio(const TablaGenotipos& casos, const TablaGenotipos& controles);

// Where an individual of a permuted table comes from: its original table (0
// the cases, 1 the controls) and its column there (0-based).
struct Origen {
    int tabla;
    std::int32_t j;
};

// Study s in permutation p, as seen from the original tables: which of
// their individuals are now cases and which controls (bit j of a mask:
// individual j + 1 of that table, in words of its Palabras()), and which
// original individual fills each column of the permuted tables. The
// individuals missing everywhere stay in their own group and column.
struct EstudioPermutado {
    std::vector<std::uint64_t> casosDeF, casosDeC, controlesDeF, controlesDeC;
    std::vector<Origen> columnasF, columnasC;
};
EstudioPermutado PermutarEstudio(const TablaGenotipos& casos, const TablaGenotipos& controles,
                                 const ListaEstudio& lista, std::uint64_t semilla, std::int32_t p, std::int32_t s);

// The permuted table of one group (the individuals `columnas` names), of
// the originals' variables. Throws std::bad_alloc.
TablaGenotipos TablaPermutada(const TablaGenotipos& casos, const TablaGenotipos& controles,
                              const std::vector<Origen>& columnas);

// The same table in the block kernels' interleaved layout, made one variable
// at a time, so that no permuted table of the plain layout is held beside
// it. Throws std::bad_alloc.
TablaEntrelazada EntrelazadaPermutada(const TablaGenotipos& casos, const TablaGenotipos& controles,
                                      const std::vector<Origen>& columnas);

}  // namespace trvx
