#pragma once
// Reads the result files of a run, worker 1 first, line by line, and tells
// for each result the verdict of the noise filter.
//
// A worker writes the filter's verdict on a result (the same line, into the
// filter-confirmed or the filter-rejected file) just before it writes the
// result itself, so the two filter files of a worker hold its result lines
// in the same order, split between them. Reading the three files side by
// side pairs each result with its verdict without holding any of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "control/LectorLineas.h"
#include "informe/corrida/CorridaInforme.h"

namespace trvx {

enum class Veredicto : std::int8_t { kNinguno, kConfirmado, kRechazado };

// The file names of one analysis (sub-paths below the output directory,
// completed with the worker number and ".txt").
struct NombresResultados {
    const char* resultados;
    const char* filtroOK;  // null: the analysis has no noise filter
    const char* filtroError;
};
NombresResultados NombresDe(AnalisisInforme analisis);

struct LineaResultado {
    std::string_view texto;  // without the line end; valid until the next call
    Veredicto veredicto = Veredicto::kNinguno;
    int trabajador = 0;
    std::int64_t numero = 0;            // line number in the worker's result file
    const std::string* ruta = nullptr;  // the worker's result file
};

class LectorResultados {
public:
    explicit LectorResultados(const CorridaInforme& c);
    // Next non-blank result line; false after the last worker's last line.
    // Throws ErrorFatal when a result file is missing, or a result has no
    // verdict in the filter files of its worker.
    bool Siguiente(LineaResultado& r);

private:
    void AbrirTrabajador();
    Veredicto Juzgar(std::string_view linea);

    const CorridaInforme& c_;
    NombresResultados nombres_;
    bool filtro_ = false;
    int trabajador_ = 0;
    std::string ruta_, rutaOK_, rutaError_;
    std::optional<LectorLineas> res_, ok_, error_;
    std::string cabezaOK_, cabezaError_;  // next unmatched line of each filter file
    bool hayOK_ = false, hayError_ = false;
    std::int64_t numero_ = 0;
};

}  // namespace trvx
