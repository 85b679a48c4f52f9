#include "importar/AjustesEjecucion.h"

#include <charconv>

namespace trvx {

namespace {

struct NombreTipo {
    const char* nombre;
    int tipo;
};
constexpr NombreTipo kTipos[] = {{"hard", 0}, {"fuzzy", 1}, {"chi-ratio", 3}, {"models", 4}};

}  // namespace

int TipoProcesoDe(const std::string& nombre) {
    for (const auto& t : kTipos)
        if (nombre == t.nombre) return t.tipo;
    return -1;
}

const char* NombreTipoProceso(int tipo) {
    for (const auto& t : kTipos)
        if (tipo == t.tipo) return t.nombre;
    return "?";
}

std::string TextoReal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string ComponerDatosEntrada(const AjustesEjecucion& a, const RecuentosImportados& r) {
    const std::string lineas[21] = {
        std::to_string(r.variables),      // 1 variables
        std::to_string(a.tamCombinacion - 1),  // 2 combination order
        "0",                              // 3 conditional variant
        "0",                              // 4 unused
        std::to_string(a.tipoProceso),    // 5 scan kind
        std::to_string(r.estudios),       // 6 studies
        std::to_string(r.maxF),           // 7 cases per file
        std::to_string(r.maxC),           // 8 controls per file
        std::to_string(r.maxCF),          // 9 filter controls per file
        TextoReal(a.correccion),          // 10 correction
        TextoReal(a.umbral),              // 11 threshold
        "0",                              // 12 intermediate records
        r.filtro ? "1" : "0",             // 13 noise filter
        std::to_string(a.trabajadores),   // 14 workers
        "0",                              // 15 run mode: scan
        "in/",                            // 16 input directory
        "out/",                           // 17 output directory
        "3.84",                           // 18 single-variable threshold of the conditional analysis
        "0",                              // 19 unused
        "0",                              // 20 epistatic models per pair
        "posthoc.txt",                    // 21 post-hoc list
    };
    std::string t;
    for (const auto& l : lineas) t += l + "\n";
    return t;
}

}  // namespace trvx
