#pragma once
// A finished run as the report sees it: the run directory, its parameters
// (DatosEntrada.txt read from that directory, relative paths in it taken from
// there), and which analysis those parameters name.
#include <cstdint>
#include <set>
#include <string>

#include "control/ParametrosEntrada.h"

namespace trvx {

enum class AnalisisInforme {
    kCombinaciones,  // combination scan, hard or fuzzy kind
    kCondicional,    // conditional analysis, either variant
    kCocienteChi,    // two-variable chi-square ratio scan
    kModelos,        // epistatic-model scan
};

struct CorridaInforme {
    std::string dir;  // run directory, ending with "/"
    ParametrosEntrada p;
    Configuracion cfg;  // input and output directories resolved against dir
    AnalisisInforme analisis = AnalisisInforme::kCombinaciones;
    int K = 1;                // variables per result
    bool difuso = false;      // fuzzy kind: a record is all 3^K groups of its combination
    bool simultaneo = false;  // conditional analysis, simultaneous variant
    int trabajadores = 1;     // numbered result files the analysis writes
    // An unfinished run reported all the same: the files of these workers
    // are left out (they may end anywhere), and a worker's file that is not
    // there (its part never ran) holds nothing.
    std::set<std::int32_t> omitidos;
    bool faltantesVacios = false;

    bool Filtro() const { return cfg.Filtro(); }
};

// Reads DIR/DatosEntrada.txt. Throws ErrorFatal when the file is missing or
// malformed, or names a run that leaves no results to report (the post-hoc
// mode, a scan kind or order that runs nothing).
CorridaInforme CargarCorridaInforme(const std::string& dir);

// Rows of the combination scan and of the conditional analysis have an
// effect direction and the significance columns.
bool ConDireccion(const CorridaInforme& c);

// True when anything stands under `ruta`, a link that leads nowhere
// included: a file of the run that may be absent is read, and its faults
// told, whenever something is there.
bool PresenteEnCorrida(const std::string& ruta);

// `ruta` as seen from the run directory: an absolute path is kept, a
// relative one is put after `dir`.
std::string RutaDesde(const std::string& dir, const std::string& ruta);

// One line naming the analysis and its shape, e.g. "combination scan, fuzzy
// kind, pairs (K = 2)".
std::string DescribirAnalisis(const CorridaInforme& c);

// What was tested, for the reader's judgement of multiple testing.
struct PruebasRealizadas {
    double combinaciones = 0;  // variable combinations (pairs for kinds 3, 4)
    double pruebas = 0;        // genotype groups (pair-model tests for kind 4) per study
    std::string unidad;        // what `pruebas` counts
};
// Variables that the conditional analysis selected: the non-blank lines of
// ResCondicional.txt in the output directory (0 for any other analysis).
// Throws ErrorFatal when the list cannot be read or holds more variables
// than the run.
std::int64_t LeerSeleccionadas(const CorridaInforme& c);
// `seleccionadas` is the number of variables that the conditional analysis
// selected (ignored by the other analyses).
PruebasRealizadas ContarPruebas(const CorridaInforme& c, std::int64_t seleccionadas);

}  // namespace trvx
