// Report table of the chi-square ratio scan: one row per pair, with the
// scan's chi-square of the cases, of the controls and their ratio in every
// study.
#include "cocientechi/HohOtt.h"
#include "informe/cifras/TablasAnalisis.h"

namespace trvx {

namespace {

// Evaluates each pair from the genotype tables twice: Leer keeps just the weakest ratio as the
// ranking key, and Cifras evaluates the studies again when a row's fields are wanted. The run is
// held by reference as well, so it too must outlive the table.
class TablaCocienteChi : public TablaInforme {
public:
    TablaCocienteChi(const CorridaInforme& c, const CatalogoVariables& catalogo, const AlmacenGenotipos& tablas)
        : c_(c), catalogo_(catalogo), tablas_(tablas) {}

    void Leer(Clasificacion& clasificacion) override {
        // registros_ goes in by reference, so LeerPares counts the records straight into the base
        // class. The line itself is ignored because the ratio needs only the pair's two variables.
        LeerPares(c_, registros_, clasificacion,
                  [&](const LineaResultado&, FilaInforme& f) { f.clave = MinimoCociente(f.X[0], f.X[1]); });
    }

    void Columnas(FilaCifras& t) const override {
        ColumnasVariable(t, 1);
        ColumnasVariable(t, 2);
        // Three fields per study, in the order Cifras hands them over; the two loops must stay in
        // step or figures land under the wrong heading.
        for (int s = 1; s <= c_.p.intNumEstudios; ++s) {
            const std::string n = std::to_string(s);
            t.Texto("chi2_cases_" + n);
            t.Texto("chi2_controls_" + n);
            t.Texto("ratio_" + n);
        }
        t.Texto("min_ratio");
    }

    void Cifras(FilaCifras& t, const FilaInforme& f) override {
        CifrasVariable(t, catalogo_, f.X[0]);
        CifrasVariable(t, catalogo_, f.X[1]);
        for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) {
            const FigurasHohOtt e = EvaluarEstudioHohOtt(tablas_, f.X[0], f.X[1], s);
            t.RealF3(e.xF);
            t.RealF3(e.xC);
            CifraCociente(t, e.cociente);
        }
        CifraCociente(t, f.clave);
    }

    std::string Etiqueta(const FilaInforme& f) const override {
        return catalogo_.Id(f.X[0]) + " \xC3\x97 " + catalogo_.Id(f.X[1]);
    }

    std::string TextoEstadistico(double v) const override { return v == kMarcaNoCalculado ? "NA" : TextoF3(v); }

private:
    // The marker of a ratio that was not computed reads as NA.
    static void CifraCociente(FilaCifras& t, double cociente) {
        if (cociente == kMarcaNoCalculado)
            t.Texto("NA");
        else
            t.RealF3(cociente);
    }
    // Asks the studies in order from 1; a NaN ratio ends the search and becomes the key. Ratios of
    // 5.2, 3.1 and 4.0 give 3.1.
    double MinimoCociente(std::int32_t j, std::int32_t k) const {
        return MinimoEstudios(c_.p.intNumEstudios,
                              [&](std::int32_t s) { return EvaluarEstudioHohOtt(tablas_, j, k, s).cociente; });
    }

    const CorridaInforme& c_;
    const CatalogoVariables& catalogo_;
    const AlmacenGenotipos& tablas_;
};

}  // namespace

std::unique_ptr<TablaInforme> CrearTablaCocienteChi(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                    const AlmacenGenotipos& tablas) {
    return std::make_unique<TablaCocienteChi>(c, catalogo, tablas);
}

}  // namespace trvx
