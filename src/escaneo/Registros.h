#pragma once
// Text formats of the combination scan's output files and their writers.
//
// A worker's five files are always handed over together, in this order:
// results, intermediates, intermediates of the filter, filter OK, filter
// error. A file the driver did not open is null and is never selected,
// because the settings that would write it are off.
//
// Destination codes of the result writers: -1 the results file, 1 the
// filter-rejected file, any other value the filter-confirmed file.
//
// Every record ends with its line end: a result file is one record per line.
#include <cstdint>

#include "estadistica/ConteosTest.h"
#include "salida/FicheroSalida.h"

namespace trvx {

struct FicherosTrabajador {
    FicheroSalida* pfRes = nullptr;
    FicheroSalida* pfResIntermedios = nullptr;
    FicheroSalida* pfResIntermediosFiltro = nullptr;
    FicheroSalida* pfFiltroOK = nullptr;
    FicheroSalida* pfFiltroError = nullptr;
};

inline constexpr int kDestinoResultados = -1;
inline constexpr int kDestinoFiltroError = 1;
inline constexpr int kDestinoFiltroOK = 0;

// The file a destination code selects.
FicheroSalida& FicheroDestino(int destino, const FicherosTrabajador& f);

// One result line: X1 G1 X2 G2 ... XK GK.
template <int K>
void GuardaDatosHard(const Variables<K>& X, const Grupos<K>& G, int destino, const FicherosTrabajador& f);

// The 3^K result lines of a combination, groups in lexicographic order with
// the group of X1 changing slowest.
template <int K>
void GuardaDatosFuzzyLogic(const Variables<K>& X, int destino, const FicherosTrabajador& f);

// One intermediate line; filtro 0 writes to the intermediates file, any other
// value to the intermediates of the filter.
template <int K>
void ImprimeResultadosIntermedios(const Variables<K>& X, const Grupos<K>& G, const ConteosTest& t,
                                  std::int32_t estudio, int filtro, const FicherosTrabajador& f);

// The two header lines of an intermediate file.
void ImprimeCabeceraFichero(FicheroSalida& f);

}  // namespace trvx
