#pragma once
// Which individual goes into which study file: phenotype (case, control or
// missing), stratum (cluster), and among the controls the filter controls.
// Individuals keep the data's order within every study and group.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "importar/FicherosIndividuos.h"
#include "importar/LectorVariantes.h"

namespace trvx {

// Studies are the clusters in order of first appearance in the cluster file,
// leaving out clusters with no individual in the data.
struct EstudioImportado {
    std::string nombre;  // the cluster, or empty with one study
    // Positions in the data (0-based) of the cases, the controls and the
    // filter controls, in the data's order.
    std::vector<std::uint32_t> F, C, CF;
};

struct Reparto {
    std::vector<EstudioImportado> estudios;
    std::int64_t sinFenotipo = 0;      // phenotype missing: left out
    std::int64_t sinAgrupacion = 0;    // phenotype present, no cluster: left out
    std::int64_t agrupadosAusentes = 0;  // cluster-file rows naming no one in the data
    // Clusters of the cluster file none of whose rows names an individual of
    // the data: no study is made of them.
    std::vector<std::string> agrupacionesAusentes;
};

struct OpcionesReparto {
    // Where the individuals come from, for the messages.
    std::string origen;
    // Cluster file rows in the file's order; none: one study.
    std::optional<std::vector<EntradaIndividuo>> agrupaciones;
    std::string rutaAgrupaciones;
    // Filter controls named in a file...
    std::optional<std::vector<EntradaIndividuo>> controlesFiltro;
    std::string rutaControlesFiltro;
    // ... or drawn: this share of every study's controls, with this seed.
    std::optional<double> cuotaFiltro;
    std::uint64_t semilla = 0;
};

// Throws ErrorFatal when there is no study (a cluster file that names no
// individual of the data), for a study without cases or without controls
// (with filter controls: without controls left, or without filter
// controls), and for a filter-controls row that names no control of a
// study.
Reparto RepartirIndividuos(const std::vector<Individuo>& individuos, const OpcionesReparto& o);

// "study <k + 1>", with " (cluster <name>)" when the study is a cluster's.
std::string NombreEstudio(const std::vector<EstudioImportado>& estudios, std::size_t k);

// The positions 0..n-1 of a draw of m of them without replacement, in
// increasing order; the same seed gives the same draw on every platform.
std::vector<std::uint32_t> SortearPosiciones(std::uint32_t n, std::uint32_t m, std::uint64_t semilla);

}  // namespace trvx
