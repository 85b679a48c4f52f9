// Report table of the chi-square ratio scan: one row per pair, with the
// scan's chi-square of the cases, of the controls and their ratio in every
// study.
#include "cocientechi/HohOtt.h"
#include "informe/cifras/TablasAnalisis.h"

namespace trvx {

namespace {

class TablaCocienteChi : public TablaInforme {
public:
    TablaCocienteChi(const CorridaInforme& c, const CatalogoVariables& catalogo, const AlmacenGenotipos& tablas)
        : c_(c), catalogo_(catalogo), tablas_(tablas) {}

    void Leer(Clasificacion& clasificacion) override {
        LectorResultados lector(c_);
        LineaResultado r;
        while (lector.Siguiente(r)) {
            FilaInforme f = FilaDePar(r, c_.p.lngNumVariables, registros_);
            f.clave = MinimoCociente(f.X[0], f.X[1]);
            clasificacion.Anadir(f);
        }
    }

    void EscribirCabecera(EscritorTSV& t) const override {
        CabeceraVariable(t, 1);
        CabeceraVariable(t, 2);
        for (int s = 1; s <= c_.p.intNumEstudios; ++s) {
            const std::string n = std::to_string(s);
            t.Texto("chi2_cases_" + n);
            t.Texto("chi2_controls_" + n);
            t.Texto("ratio_" + n);
        }
        t.Texto("min_ratio");
    }

    void EscribirFila(EscritorTSV& t, const FilaInforme& f) override {
        EscribirVariable(t, catalogo_, f.X[0]);
        EscribirVariable(t, catalogo_, f.X[1]);
        for (std::int32_t s = 1; s <= c_.p.intNumEstudios; ++s) {
            const FigurasHohOtt e = EvaluarEstudioHohOtt(tablas_, f.X[0], f.X[1], s);
            t.RealF3(e.xF);
            t.RealF3(e.xC);
            EscribirCociente(t, e.cociente);
        }
        EscribirCociente(t, f.clave);
    }

    std::string Etiqueta(const FilaInforme& f) const override {
        return catalogo_.Id(f.X[0]) + " \xC3\x97 " + catalogo_.Id(f.X[1]);
    }

    std::string TextoEstadistico(double v) const override { return v == kMarcaNoCalculado ? "NA" : TextoF3(v); }

private:
    // The marker of a ratio that was not computed reads as NA.
    static void EscribirCociente(EscritorTSV& t, double cociente) {
        if (cociente == kMarcaNoCalculado)
            t.Texto("NA");
        else
            t.RealF3(cociente);
    }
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
