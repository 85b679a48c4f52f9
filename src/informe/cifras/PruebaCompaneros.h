#pragma once
// The partner test as the report runs it on a hard pair scan: its rows
// chosen, partners.tsv made ready (swept on the run's tables where the file
// lacks members), the figures, and the verdict for the page.
#include <optional>
#include <string>
#include <vector>

#include "control/LineaOrdenes.h"
#include "datos/AlmacenGenotipos.h"
#include "informe/cifras/AditivoInforme.h"
#include "informe/cifras/CompanerosInforme.h"
#include "informe/cifras/TablaInforme.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"

namespace trvx {

// --partners N, --seed S, --max-workers M, --partners-members M and
// --additive-rows R of the report's arguments; misuse throws ErrorUso with
// `uso`.
OpcionesCompaneros LeerOpcionesCompaneros(const ArgumentosOrden& a, const std::string& uso);

// True for the runs whose rows the partner test speaks of: the hard kind of
// the combination scan of pairs.
bool ConCompaneros(const CorridaInforme& c);

// The sweeps of Companeros.h on the run's loaded case and control tables,
// with N and the seed of `o`, on o.procesadores threads (0: the processors
// this process may run on), and a progress line on standard error when it
// is a terminal. `c` and `tablas` must outlive the result.
CalculoCompaneros BarridosCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                     const OpcionesCompaneros& o);

struct ParteCompaneros {
    SeleccionCompaneros seleccion;
    std::optional<FigurasCompaneros> figuras;  // with partners.tsv
    SeleccionAditivo seleccionAditivo;         // with partners.tsv
    std::optional<FigurasAditivoInforme> aditivo;  // with partners.tsv, the file read or not
    std::vector<std::string> veredicto;
};

// The test for the ranked rows `filas` of a run that ConCompaneros accepts:
// `perm` the run's permutations (or null), `pr` what it tested. Says on
// standard output what it swept and wrote. Throws ErrorFatal as
// PrepararCompaneros does.
ParteCompaneros PruebaCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                 const std::vector<FilaInforme>& filas, const MaximosPermutados* perm,
                                 const PruebasRealizadas& pr, const OpcionesCompaneros& o, const TablaInforme& tabla,
                                 const CatalogoVariables& catalogo);

}  // namespace trvx
