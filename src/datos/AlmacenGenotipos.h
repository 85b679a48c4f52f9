#pragma once
// The genotype tables of every study of a run, and the operations that
// allocate them and load them from the study files F<k>.txt, C<k>.txt and
// CF<k>.txt of the input directory. Any number of studies is supported.
//
// Tables are loaded once, in the driver process, before any worker is
// started, and only read afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "control/ParametrosEntrada.h"
#include "datos/TablaGenotipos.h"

namespace trvx {

struct AlmacenGenotipos {
    // Study s (1-based) is element s - 1.
    std::vector<TablaGenotipos> pF;   // cases
    std::vector<TablaGenotipos> pC;   // controls
    std::vector<TablaGenotipos> pCF;  // filter controls; empty unless the filter is on
};

// Releases any tables held, then allocates the tables of studies 1 to
// intNumEstudios for the given individual counts (the filter controls only
// when `filtro`). Returns 0 when every table was allocated, 1 otherwise.
int resizeArrays(AlmacenGenotipos& almacen, std::int32_t lngNumVariables, std::int32_t intNumEstudios,
                 std::int64_t nF, std::int64_t nC, std::int64_t nCF, bool filtro);

// Loaders. Each prints its messages ("Almacenando F\n", then
// "Almacenando F<k>\n" per study; the filter-control loader has no opening
// message) and fills its group's tables from the study files. A file that
// cannot be opened (a directory, or anything but a regular file, included),
// or holds fewer than lngNumVariables lines, throws ErrorFatal naming the
// file, after that study's message.
void RellenarDatosFicherosF(AlmacenGenotipos& almacen, const Configuracion& cfg, std::int32_t lngNumVariables,
                            std::int32_t intNumEstudios);
void RellenarDatosFicherosC(AlmacenGenotipos& almacen, const Configuracion& cfg, std::int32_t lngNumVariables,
                            std::int32_t intNumEstudios);
void RellenarDatosFicherosCF(AlmacenGenotipos& almacen, const Configuracion& cfg, std::int32_t lngNumVariables,
                             std::int32_t intNumEstudios);

// What every driver does first, in this order:
// 1. every study file of the run is checked: the first one that cannot be
//    read ends the run as its loader would, after the same progress
//    messages, before anything is sized;
// 2. the bytes of all tables, computed without overflow from lines 1 and 6
//    to 9, are compared with the memory the process may use; an excess
//    throws ErrorFatal with `mensajeResize` (the driver's own message) and a
//    detail naming the lines, the counts and the bytes;
// 3. resizeArrays, whose failure throws the same way naming the table;
// 4. the case, control and (with the filter on) filter-control loaders.
// With `mensajes` false nothing is printed but the fixed message of a failure.
AlmacenGenotipos CargarTablas(const ParametrosEntrada& p, const Configuracion& cfg,
                              const std::string& mensajeResize, bool mensajes = true);

}  // namespace trvx
