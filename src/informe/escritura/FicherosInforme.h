#pragma once
// The report's four files of a run: report.tsv (the summary as '#' lines,
// then the ranked rows' cells), report.svg, report-variants.tsv and
// report.html, the page drawn from the other three just written; and the
// summary's lines that head them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "informe/cifras/AjusteCola.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/cifras/FiltrosInforme.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/TablaInforme.h"
#include "informe/cifras/VariablesInforme.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/TamanosEstudios.h"
#include "informe/escritura/PaginaInforme.h"

namespace trvx {

struct Resumen {
    std::string estado;  // the run's state, from its records
    std::string analisis, estudios, pruebas, umbral, resultados;
    std::vector<std::string> significacion;  // lines between the threshold and the results
    std::uint64_t omitidas = 0;              // rows that --gap and --direction left out
    std::string bonferroni;  // "0.05 / N tests = x", short, for the picture; empty when not stated
};

// The summary of the run: analysis, studies, tests, threshold, results.
Resumen Resumir(const CorridaInforme& c, const Estadistico& e, const TablaInforme& tabla,
                const TamanosEstudios& tamanos, std::uint64_t vistas, std::size_t filas,
                std::optional<std::int64_t> top, std::int64_t sel, const PruebasRealizadas& pr);

// The header lines on significance, direction and the rows left out.
std::vector<std::string> LineasSignificacion(const CorridaInforme& c, const PruebasRealizadas& pr,
                                             const MaximosPermutados* perm, std::optional<double> distanciaKb,
                                             bool mismaDireccion, const FiltrosInforme& filtros);

// The four files, renamed into place only once all are complete: a write
// error in any keeps all from their names.
void EscribirFicherosInforme(const CorridaInforme& c, const Estadistico& e, const Resumen& r, TablaInforme& tabla,
              const std::vector<FilaInforme>& filas, const CatalogoVariables& catalogo,
              const VariablesInforme& variables, const MaximosPermutados* perm,
              std::optional<AjustePagina> ajuste, const std::vector<std::string>& veredicto);

}  // namespace trvx
