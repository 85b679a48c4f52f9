#pragma once
// The run settings an import writes into DatosEntrada.txt, and the 21 lines
// themselves. The input and output directories are "in/" and "out/" inside
// the run directory, so that trvx runs there as it is.
#include <cstdint>
#include <string>

namespace trvx {

struct AjustesEjecucion {
    int tamCombinacion = 2;  // variables per combination, 1 to 5
    int tipoProceso = 0;     // line 5: 0 hard, 1 fuzzy, 3 chi-square ratio, 4 models
    double umbral = 10.83;
    double correccion = 0.5;
    int trabajadores = 1;
};

// Counts taken from the imported data.
struct RecuentosImportados {
    std::int64_t variables = 0;
    std::int64_t estudios = 0;
    std::int64_t maxF = 0, maxC = 0, maxCF = 0;
    bool filtro = false;
};

// Keyword of --kind to line 5; -1 when unknown.
int TipoProcesoDe(const std::string& nombre);
const char* NombreTipoProceso(int tipo);

// Shortest text that reads back as exactly `v`.
std::string TextoReal(double v);

// The whole DatosEntrada.txt.
std::string ComponerDatosEntrada(const AjustesEjecucion& a, const RecuentosImportados& r);

}  // namespace trvx
