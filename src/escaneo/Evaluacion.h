#pragma once
// Evaluation of one combination of K variables (K = 1..5) study by study:
// the genotype-combination recursion of the combination scan, shared with the
// conditional analysis. Counts come from the bit planes of the case and
// control tables; each test that is made can be written as an intermediate
// record, and a result is judged by the noise filter (when on) before it is
// written to the results file.
//
// tipo 0: hard evaluation of the one genotype group G given.
// any other tipo: fuzzy-logic evaluation of all 3^K groups (G is ignored).
#include <cstdint>
#include <memory>

#include "datos/AlmacenGenotipos.h"
#include "escaneo/Registros.h"

namespace trvx {

class CriterioZ;

// What stays fixed for every evaluation a worker makes.
struct ContextoEvaluacion {
    const AlmacenGenotipos* tablas = nullptr;
    double casos = 0;            // individuals per case table
    double controlesFiltro = 0;  // individuals per filter-control table
    double controles = 0;        // individuals per control table
    std::int32_t tipo = 0;
    double umbralZ2 = 0;
    double correccion = 0;
    std::int32_t numEstudios = 1;
    bool intermedios = false;  // intDatosIntermedios is 1
    bool filtro = false;       // intFiltroRuidos is 1
    FicherosTrabajador ficheros;
};

// The context of a worker's evaluations from the run parameters: the
// individual counts of each group, kind, threshold, correction, studies and
// settings, and the worker's files.
ContextoEvaluacion ContextoEvaluacionDe(const AlmacenGenotipos& tablas, const ParametrosEntrada& p,
                                        const Configuracion& cfg, const FicherosTrabajador& ficheros);

// The worker's mutable flags. Callers clear mvarControldeImpresionFuzzy
// immediately before every call of RealizarProcesoMemoria.
struct EstadoTrabajador {
    std::int32_t mvarControldeImpresionFuzzy = 0;  // stop flag of the fuzzy evaluation
    std::int32_t intImpresionFuzzy = 0;            // the noise filter has written its verdict
    // The screened decision of the Z test for the totals, correction and
    // threshold of the evaluation, made on first use.
    std::shared_ptr<CriterioZ> criterioZ;
};

// Evaluates the combination X with groups G from study `estudio` on.
// Returns 1 when this call (or one it made for a later study) wrote a result
// record to the results file, 0 otherwise.
template <int K>
int RealizarProcesoMemoria(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, const Variables<K>& X,
                           const Grupos<K>& G, std::int32_t estudio = 1);

}  // namespace trvx
