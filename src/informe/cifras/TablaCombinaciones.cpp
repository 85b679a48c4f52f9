// Report table of the combination scan and of the conditional analysis: one
// row per result group, with the post-hoc evaluation's counts, odds ratio, Z
// and Z2 of every study, so that each figure equals the one PosHoc.txt
// prints for the same combination and groups.
#include "informe/cifras/TablasAnalisis.h"

#include <limits>

#include "informe/cifras/AditivoInforme.h"
#include "informe/cifras/AjusteCola.h"
#include "informe/cifras/CompanerosInforme.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/Significacion.h"
#include "informe/corrida/LectorResultados.h"
#include "posthoc/EvaluacionPostHoc.h"

namespace trvx {

namespace {

// A partner figure, "NA" where the row has none.
void CifraCompanero(FilaCifras& t, double x) {
    if (std::isnan(x))
        t.Texto("NA");
    else
        t.RealG(x);
}

// K is the number of variables in a combination. Leer evaluates the studies of every result line
// to find the key and the direction, and Cifras evaluates them again for a row whose fields are
// wanted. Both hand nul_ to the evaluation, so it must hold the missing counts of the combination
// in hand before any study is evaluated.
template <int K>
class TablaCombinaciones : public TablaInforme {
public:
    TablaCombinaciones(const CorridaInforme& c, const CatalogoVariables& catalogo, const AlmacenGenotipos& tablas)
        : c_(c), catalogo_(catalogo) {
        // Filled once and used by both passes, so the ranking key and the printed Z2 figures rest
        // on the same tables, sizes and correction.
        ctx_.tablas = &tablas;
        ctx_.nF = c.p.lngNumIndividuosF;
        ctx_.nC = c.p.lngNumIndividuosC;
        ctx_.k = c.p.dblCorreccion;
        ctx_.S = c.p.intNumEstudios;
        ctx_.filtro = false;  // the verdicts come from the filter files
    }

    void Leer(Clasificacion& clasificacion) override {
        LectorResultados lector(c_);
        LineaResultado r;
        std::uint64_t orden = 0;
        Variables<K> anterior{};
        int enRegistro = 0;
        // Three genotype groups per variable give 3 to the power K groups per combination, 9 for a
        // pair.
        constexpr int kGrupos = K == 1 ? 3 : K == 2 ? 9 : K == 3 ? 27 : K == 4 ? 81 : 243;
        while (lector.Siguiente(r)) {
            std::int32_t v[2 * K];
            // Variables and groups alternate in v: with K = 2 a line that begins "12 3 40 1" gives
            // X = {12, 40} and G = {3, 1}.
            LeerNumeros(r, 2 * K, c_.p.lngNumVariables, v, true);
            FilaInforme f;
            Variables<K> X;
            for (int i = 0; i < K; ++i) {
                X[static_cast<std::size_t>(i)] = f.X[static_cast<std::size_t>(i)] = v[2 * i];
                f.G[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(v[2 * i + 1]);
            }
            // A hard record is one line; a fuzzy one the consecutive lines of
            // all groups of its combination.
            if (!c_.difuso || registros_ == 0 || X != anterior || enRegistro == kGrupos) {
                // The full count matters when a fuzzy combination follows itself: 18 consecutive
                // lines of one pair are two records of 9, though the variables never change.
                ++registros_;
                enRegistro = 0;
            }
            ++enRegistro;
            // The missing counts are computed from the variables alone, so consecutive lines of
            // one combination share them. The test on orden forces the calculation for the first
            // line, when anterior holds no combination yet.
            if (X != anterior || orden == 0) nul_ = CalcularFaltantesPostHoc<K>(ctx_, X);
            anterior = X;
            f.registro = static_cast<std::uint32_t>(registros_);
            f.orden = orden++;
            f.veredicto = r.veredicto;
            // Reads nul_, so it must come after the missing counts have been brought up to date
            // for this X.
            MinimoYDireccion(X, GruposDe(f), f);
            clasificacion.Anadir(f);
        }
    }

    void Columnas(FilaCifras& t) const override {
        t.Texto("record");
        for (int i = 1; i <= K; ++i) {
            ColumnasVariable(t, i);
            t.Texto("genotype_" + std::to_string(i));
        }
        for (int s = 1; s <= c_.p.intNumEstudios; ++s) {
            const std::string n = std::to_string(s);
            for (const char* col :
                 {"cases_", "cases_missing_", "controls_", "controls_missing_", "OR_", "Z_", "Z2_", "p_"})
                t.Texto(col + n);
        }
        t.Texto("min_Z2");
        t.Texto("p_joint");
        t.Texto("p_bonferroni");
        // The optional columns depend on sig_, and Cifras repeats the same conditions in the same
        // order. FijarSignificacion must therefore be called before either method, and not with
        // other contents between them.
        if (sig_.permutaciones) t.Texto("p_fwer");
        if (sig_.ajuste) t.Texto("p_fwer_ev");
        t.Texto("direction");
        if (sig_.companeros) {
            for (std::size_t k = 1; k <= K; ++k) t.Texto("p_given_" + std::to_string(k));
            t.Texto("beyond");
            if (K == 2) t.Texto("p_add");  // pairs only
        }
        if (c_.Filtro()) t.Texto("filter");
    }

    void Cifras(FilaCifras& t, const FilaInforme& f) override {
        const Variables<K> X = VariablesDe(f);
        const Grupos<K> G = GruposDe(f);
        t.Entero(f.registro);
        for (std::size_t i = 0; i < K; ++i) {
            CifrasVariable(t, catalogo_, X[i]);
            t.Texto(catalogo_.Genotipo(X[i], G[i]));
        }
        // The row may hold other variables than the one handled last, so the counts are computed
        // afresh, without the shortcut Leer takes for consecutive lines.
        nul_ = CalcularFaltantesPostHoc<K>(ctx_, X);
        for (std::int32_t s = 1; s <= ctx_.S; ++s) {
            const ConteosTest e = EvaluarEstudioPostHoc<K>(ctx_, nul_, ctx_.nF, ctx_.nC, X, G, s, 0);
            t.Entero(static_cast<std::int64_t>(e.A));
            t.Entero(static_cast<std::int64_t>(e.NulF));
            t.Entero(static_cast<std::int64_t>(e.C));
            t.Entero(static_cast<std::int64_t>(e.NulC));
            t.RealG(OddsRatioPostHoc(e));
            t.RealG(e.Z);
            t.RealG(e.Z2);
            t.RealG(ValorPBilateral(e.Z));
        }
        t.RealG(f.clave);
        // The key is the smallest Z2 of the studies. If its single-study p is 0.01 and there are 2
        // studies, the joint p is 0.0001; with 1000 groups tested the Bonferroni figure is 0.1.
        const double conjunto = ValorPConjunto(f.clave, ctx_.S);
        t.RealG(conjunto);
        const double bonferroni = ValorPBonferroni(conjunto, sig_.pruebas);
        t.RealG(bonferroni);
        if (sig_.permutaciones) t.RealG(sig_.permutaciones->Pfwer(f.clave));
        if (sig_.ajuste) t.RealG(sig_.ajuste->Evaluar(f.clave, bonferroni).p);
        // "opposite" also covers a row where some study's Z is 0 or NaN, since such a study has no
        // sign to share.
        t.Texto(f.opuesta ? "opposite" : "same");
        if (sig_.companeros) {
            for (const double x : sig_.companeros->PDado(f)) CifraCompanero(t, x);
            CifraCompanero(t, sig_.companeros->Mas(f));
            // The p_add column is there for pairs whenever the partner figures are, so a row must
            // fill it even without additive figures; the NaN prints as NA and keeps the later
            // fields in place.
            if (K == 2)
                CifraCompanero(t, sig_.aditivo ? sig_.aditivo->PAdd(f) : std::numeric_limits<double>::quiet_NaN());
        }
        if (c_.Filtro()) CifraVeredicto(t, f.veredicto);
    }

    std::string Etiqueta(const FilaInforme& f) const override {
        std::string e;
        for (std::size_t i = 0; i < K; ++i) {
            if (i > 0) e += " \xC3\x97 ";  // multiplication sign
            // For a pair with ids rs1 and rs2 and genotypes AG and CT the label reads "rs1 AG ×
            // rs2 CT".
            e += catalogo_.Id(f.X[i]) + " " + catalogo_.Genotipo(f.X[i], f.G[i]);
        }
        return e;
    }

private:
    static Variables<K> VariablesDe(const FilaInforme& f) {
        Variables<K> X;
        for (std::size_t i = 0; i < K; ++i) X[i] = f.X[i];
        return X;
    }
    static Grupos<K> GruposDe(const FilaInforme& f) {
        Grupos<K> G;
        for (std::size_t i = 0; i < K; ++i) G[i] = f.G[i];
        return G;
    }
    // The row's weakest-study Z2 and whether its studies' Z point one way.
    void MinimoYDireccion(const Variables<K>& X, const Grupos<K>& G, FilaInforme& f) const {
        // A NaN ends the minimum early, and has no sign: the row is not of
        // one direction whatever the studies after it.
        SignosEstudios signos;
        // Z is handed to signos before Z2 is returned, so the study whose NaN ends the minimum has
        // already been counted there.
        f.clave = MinimoEstudios(ctx_.S, [&](std::int32_t s) {
            const ConteosTest e = EvaluarEstudioPostHoc<K>(ctx_, nul_, ctx_.nF, ctx_.nC, X, G, s, 0);
            signos.Anadir(e.Z);
            return e.Z2;
        });
        f.opuesta = !signos.Misma();
    }

    const CorridaInforme& c_;
    const CatalogoVariables& catalogo_;
    ContextoPostHoc ctx_;
    FaltantesPostHoc nul_;
};

}  // namespace

// K is a template argument, so the run's value has to choose among the five instantiations here; a
// value outside 1 to 4 gets the table of five variables.
std::unique_ptr<TablaInforme> CrearTablaCombinaciones(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                      const AlmacenGenotipos& tablas) {
    switch (c.K) {
        case 1:
            return std::make_unique<TablaCombinaciones<1>>(c, catalogo, tablas);
        case 2:
            return std::make_unique<TablaCombinaciones<2>>(c, catalogo, tablas);
        case 3:
            return std::make_unique<TablaCombinaciones<3>>(c, catalogo, tablas);
        case 4:
            return std::make_unique<TablaCombinaciones<4>>(c, catalogo, tablas);
        default:
            return std::make_unique<TablaCombinaciones<5>>(c, catalogo, tablas);
    }
}

}  // namespace trvx
