// Report table of the epistatic-model scan: one row per pair and model, with
// the figures of the scan's intermediate record in every study (the inside
// and outside counts of cases and controls, the missing, the odds ratio and
// the chi-square).
#include <map>

#include "control/ErrorFatal.h"
#include "informe/cifras/TablasAnalisis.h"
#include "modelos/EvaluacionModelos.h"

namespace trvx {

namespace {

// Each distinct model is stored once in modelos_, and a row carries just its index in f.modelo. A
// row therefore has meaning only for the table that read it, and Leer must run before Cifras or
// Etiqueta. par_ works on one pair at a time: Empezar names the pair, and the Tabla calls that
// follow refer to it.
class TablaModelos : public TablaInforme {
public:
    TablaModelos(const CorridaInforme& c, const CatalogoVariables& catalogo, const AlmacenGenotipos& tablas)
        : c_(c), catalogo_(catalogo), par_(tablas) {}

    void Leer(Clasificacion& clasificacion) override {
        LeerPares(c_, registros_, clasificacion, [&](const LineaResultado& r, FilaInforme& f) {
            // The index comes first because MinimoChi looks the model up through f.modelo.
            f.modelo = IndiceModelo(r);
            f.clave = MinimoChi(f);
        });
    }

    void Columnas(FilaCifras& t) const override {
        ColumnasVariable(t, 1);
        ColumnasVariable(t, 2);
        t.Texto("model");
        t.Texto("risk_genotypes");
        for (int s = 1; s <= c_.p.intNumEstudios; ++s) {
            const std::string n = std::to_string(s);
            // The six counts come in the same order as the list in Cifras, followed by the odds
            // ratio and the chi-square; a change to one list needs the same change in the other.
            for (const char* col : {"cases_outside_", "cases_inside_", "controls_outside_", "controls_inside_",
                                    "cases_missing_", "controls_missing_", "OR_", "chi2_"})
                t.Texto(col + n);
        }
        t.Texto("min_chi2");
        if (c_.Filtro()) t.Texto("filter");
    }

    void Cifras(FilaCifras& t, const FilaInforme& f) override {
        const ModeloEpistatico& modelo = modelos_[static_cast<std::size_t>(f.modelo)];
        CifrasVariable(t, catalogo_, f.X[0]);
        CifrasVariable(t, catalogo_, f.X[1]);
        t.Texto(std::string_view(modelo.texto.data(), 9));
        t.Texto(CeldasDeRiesgo(f, modelo));
        // par_ may still be set to another row's pair, so it is started again here; one start
        // serves all the studies.
        par_.Empezar(f.X[0], f.X[1]);
        for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) {
            const TablaModelo m = par_.Tabla(s, modelo);
            for (std::int32_t n : {m.fueraF, m.dentroF, m.fueraC, m.dentroC, m.nulosF, m.nulosC}) t.Entero(n);
            t.RealF3(OddsRatioModelo(m));
            t.RealF3(ChiCuadradoModelo(m));
        }
        // The key found while reading, by the same functions as the chi2_ fields above, so it
        // agrees with the smallest of them.
        t.RealF3(f.clave);
        if (c_.Filtro()) CifraVeredicto(t, f.veredicto);
    }

    std::string Etiqueta(const FilaInforme& f) const override {
        const ModeloEpistatico& modelo = modelos_[static_cast<std::size_t>(f.modelo)];
        return catalogo_.Id(f.X[0]) + " \xC3\x97 " + catalogo_.Id(f.X[1]) + " [" + std::string(modelo.texto.data(), 9) +
               "]";
    }

    std::string TextoEstadistico(double v) const override { return TextoF3(v); }

private:
    // The model of a result line "j k \t<nine characters>", numbered in the
    // order the report first meets it.
    std::int32_t IndiceModelo(const LineaResultado& r) {
        const std::size_t tab = r.texto.find('\t');
        // tab + 10 counts everything up to the tab, the tab itself and nine cells: with the tab at
        // index 5 the line needs at least 15 characters. Anything after the ninth cell is ignored.
        if (tab == std::string_view::npos || r.texto.size() < tab + 10)
            throw ErrorFatal("", *r.ruta + " line " + std::to_string(r.numero) +
                                     ": no model of nine cells after the tab in \"" + CitaLinea(r.texto) + "\"");
        const std::string texto(r.texto.substr(tab + 1, 9));
        // The size before the insertion is the next free index, so the first distinct model gets 0
        // and the second 1. A text already known keeps its index and adds nothing, which holds map
        // and vector in step.
        const auto [it, nuevo] = indice_.try_emplace(texto, static_cast<std::int32_t>(modelos_.size()));
        if (nuevo) modelos_.push_back(ModeloDeLinea(texto));
        return it->second;
    }
    // The risk cells as genotype pairs, e.g. "AG:CT,GG:CT".
    std::string CeldasDeRiesgo(const FilaInforme& f, const ModeloEpistatico& modelo) const {
        std::string r;
        for (int m = 0; m < 9; ++m) {
            // Bit m stands for the group m / 3 + 1 of the first variable and m % 3 + 1 of the
            // second: bit 5 is group 2 of the first with group 3 of the second.
            if (!((modelo.celdas >> m) & 1u)) continue;
            if (!r.empty()) r += ',';
            r += catalogo_.Genotipo(f.X[0], m / 3 + 1) + ":" + catalogo_.Genotipo(f.X[1], m % 3 + 1);
        }
        return r.empty() ? "none" : r;
    }
    // Points par_ at the row's pair before asking for any study, and so changes the table's state;
    // f.modelo must already be set.
    double MinimoChi(const FilaInforme& f) {
        const ModeloEpistatico& modelo = modelos_[static_cast<std::size_t>(f.modelo)];
        par_.Empezar(f.X[0], f.X[1]);
        return MinimoEstudios(c_.p.intNumEstudios,
                              [&](std::int32_t s) { return ChiCuadradoModelo(par_.Tabla(s, modelo)); });
    }

    const CorridaInforme& c_;
    const CatalogoVariables& catalogo_;
    ParModelos par_;
    // Models are only ever appended, so the indexes held by rows stay valid.
    std::vector<ModeloEpistatico> modelos_;
    std::map<std::string, std::int32_t> indice_;
};

}  // namespace

std::unique_ptr<TablaInforme> CrearTablaModelos(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                const AlmacenGenotipos& tablas) {
    return std::make_unique<TablaModelos>(c, catalogo, tablas);
}

}  // namespace trvx
