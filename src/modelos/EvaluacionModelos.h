#pragma once
// Evaluation of one pair of variables under the epistatic models, study by
// study, with the scan's own noise filter and records.
//
// For a pair and a model, the individuals of a group whose pair of genotype
// groups lies in the model's risk cells are inside (dentro), those in the
// other cells outside (fuera). The two-by-two table inside/outside by first
// group/second group (cases/controls in the scan, controls/filter controls
// in the filter) gives an odds ratio and a Pearson chi-square without
// continuity correction.
//
// The nine cell counts of a pair do not depend on the model: they are
// counted once per pair, study and group (ParModelos) and shared by every
// model.
#include <array>
#include <cstdint>
#include <vector>

#include "cocientechi/CeldasPar.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Registros.h"
#include "modelos/ModelosEpistaticos.h"

namespace trvx {

// The two-by-two table of one pair, model and study, with the missing counts.
struct TablaModelo {
    std::int32_t dentroF = 0, fueraF = 0;  // first group
    std::int32_t dentroC = 0, fueraC = 0;  // second group
    std::int32_t nulosF = 0, nulosC = 0;
};

// Straight sum over the model's cells.
TablaModelo TablaDeModelo(const CeldasPar& primero, const CeldasPar& segundo, const ModeloEpistatico& modelo);

// The counts of one group prepared for many models: for each row of the
// three-by-three table (group of the first variable), the inside count of
// each of the 8 subsets of its three cells, so that a model costs three
// look-ups per group.
struct ConteoPar {
    CeldasPar celdas;
    std::int32_t total = 0;  // individuals in the nine cells
    std::array<std::array<std::int32_t, 8>, 3> filas{};
};
ConteoPar PrepararConteo(const CeldasPar& celdas);
// The same table as TablaDeModelo, from prepared counts.
inline TablaModelo TablaDeModelo(const ConteoPar& primero, const ConteoPar& segundo, const ModeloEpistatico& modelo) {
    const unsigned m0 = modelo.celdas & 7u, m1 = (modelo.celdas >> 3) & 7u, m2 = (modelo.celdas >> 6) & 7u;
    TablaModelo t;
    t.dentroF = primero.filas[0][m0] + primero.filas[1][m1] + primero.filas[2][m2];
    t.dentroC = segundo.filas[0][m0] + segundo.filas[1][m1] + segundo.filas[2][m2];
    t.fueraF = primero.total - t.dentroF;
    t.fueraC = segundo.total - t.dentroC;
    t.nulosF = primero.celdas.nulos;
    t.nulosC = segundo.celdas.nulos;
    return t;
}

// (a * d) / (b * c) with a = dentroF, b = fueraF, c = dentroC, d = fueraC.
double OddsRatioModelo(const TablaModelo& t);
// The four terms (observed - expected)^2 / expected of b, a, d, c, summed in
// that order.
double ChiCuadradoModelo(const TablaModelo& t);
// Exactly ChiCuadradoModelo(t) >= umbral, without the four-term sum unless
// the value lies close to the threshold.
bool ChiAlcanzaUmbral(const TablaModelo& t, double umbral);

// The counts of one pair in every study, counted when first needed and
// shared by every model.
class ParModelos {
public:
    explicit ParModelos(const AlmacenGenotipos& tablas);
    void Empezar(std::int32_t j, std::int32_t k);
    std::int32_t j() const { return j_; }
    std::int32_t k() const { return k_; }
    // Cases against controls of the study.
    TablaModelo Tabla(std::int32_t estudio, const ModeloEpistatico& modelo) {
        return TablaDeModelo(Grupo(tablas_->pF, casos_, estudio), Grupo(tablas_->pC, controles_, estudio), modelo);
    }
    // Controls against filter controls of the study.
    TablaModelo TablaFiltro(std::int32_t estudio, const ModeloEpistatico& modelo) {
        return TablaDeModelo(Grupo(tablas_->pC, controles_, estudio), Grupo(tablas_->pCF, filtro_, estudio), modelo);
    }

private:
    struct Cache {
        std::vector<ConteoPar> grupos;
        std::vector<char> hecho;
    };
    const ConteoPar& Grupo(const std::vector<TablaGenotipos>& grupo, Cache& cache, std::int32_t estudio) {
        const auto s = static_cast<std::size_t>(estudio - 1);
        if (!cache.hecho[s]) {
            cache.grupos[s] = PrepararConteo(ContarCeldasPar(grupo[s], j_, k_));
            cache.hecho[s] = 1;
        }
        return cache.grupos[s];
    }

    const AlmacenGenotipos* tablas_;
    std::int32_t j_ = 0, k_ = 0;
    Cache casos_, controles_, filtro_;
};

// What stays fixed for every evaluation a worker makes.
struct ContextoModelos {
    const std::vector<ModeloEpistatico>* modelos = nullptr;
    std::int32_t numModelos = 0;  // models 0..numModelos - 1 are evaluated
    double umbral = 0;            // threshold on the chi-square
    std::int32_t numEstudios = 1;
    bool intermedios = false;
    bool filtro = false;
    FicherosTrabajador ficheros;  // pfRes, intermediates, filter intermediates, filter OK, filter error
};

// Every model of the table, in table order, for the pair started in `par`.
void RealizarProcesoGeneracionModels(const ContextoModelos& ctx, ParModelos& par);

// One model from study `estudio` on: an intermediate record per study
// evaluated; when the chi-square reaches the threshold in every study, the
// noise filter (when on) and the result record.
void RealizarModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                    std::int32_t estudio = 1);

// Controls against filter controls from study `estudio` on. Returns 1 when
// the pair and model fail the filter (written to the filter-error file), 0
// when they pass (written to the filter-OK file).
int AplicarFiltroRuidoModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                             std::int32_t estudio = 1);

// Header of the intermediates file (two lines).
void ImprimeCabeceraFicheroModels(FicheroSalida& f);
// The line that opens the records of a pair in the intermediates file.
void ImprimeParModels(std::int32_t j, std::int32_t k, FicheroSalida& f);
// One evaluation record; selector 0 writes into the intermediates file, any
// other value into the intermediates of the filter.
void ImprimeResultadosIntermediosModels(const ModeloEpistatico& modelo, const TablaModelo& t, double oddsRatio,
                                        double chi, const FicherosTrabajador& f, std::int32_t estudio,
                                        int selector);
// One result record; selector -1 the results file, 1 the filter-error file,
// any other value the filter-OK file.
void GuardaDatosModels(std::int32_t j, std::int32_t k, const ModeloEpistatico& modelo, int selector,
                       const FicherosTrabajador& f);

}  // namespace trvx
