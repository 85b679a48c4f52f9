/*
 * Fits a Gumbel law to the permutation maxima and turns a row's min_Z2 into a family-wise p-value.
 * The constructor leaves either the law with its two checks or a reason why there is none, and
 * Lineas prints whichever applies. PorAjuste gives the tail figure on which Evaluar and Nivel both
 * rest, so a row's p and the printed levels agree. These three read the law without testing for
 * it, so callers ask Ajustado() first.
 */
#include "informe/cifras/AjusteCola.h"

#include <algorithm>
#include <cmath>

#include "informe/cifras/Clasificacion.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/cifras/Significacion.h"

namespace trvx {

AjusteCola::AjusteCola(const MaximosPermutados& m) : n_(m.N()) {
    const std::vector<double>& numeros = m.Numeros();
    const auto infinitos = std::count_if(numeros.begin(), numeros.end(), [](double t) { return std::isinf(t); });
    ordenados_.assign(numeros.rbegin(), numeros.rend());
    const std::string sin = "no extreme-value fit: ";
    // The size test comes first because front() and back() below need a non-empty vector; the fit
    // needs finite maxima with some spread, which the next two tests secure.
    if (ordenados_.size() < kMinimoAjuste) {
        motivo_ = sin + std::to_string(ordenados_.size()) + " of the " + std::to_string(n_) +
                  " maxima have a number, and the fit needs at least " + std::to_string(kMinimoAjuste) +
                  "; no p_fwer_ev";
    } else if (infinitos > 0) {
        motivo_ = sin + std::to_string(infinitos) + " of the " + std::to_string(n_) + " maxima " +
                  (infinitos == 1 ? "is" : "are") + " inf; no p_fwer_ev";
    } else if (ordenados_.front() == ordenados_.back()) {
        motivo_ = sin + "all " + std::to_string(ordenados_.size()) + " maxima with a number are " +
                  TextoFigura(ordenados_.front()) + ", a scale of 0; no p_fwer_ev";
    } else {
        gumbel_ = AjustarGumbel(ordenados_);
        // Without the Gumbel law there is nothing to check, so Ajustado() stays false; a failed
        // GEV fit below only costs the check of the shape.
        if (!gumbel_) {
            motivo_ = sin + "the scale equation has no solution; no p_fwer_ev";
            return;
        }
        gev_ = AjustarGev(ordenados_);
        bondad_ = ProbarBondadGumbel(ordenados_, *gumbel_, m.Semilla(), kMuestrasBondad);
    }
}

std::vector<std::string> AjusteCola::Lineas() const {
    if (!Ajustado()) return {motivo_};
    const std::string n = std::to_string(ordenados_.size());
    std::string ajuste = "extreme-value fit of the " + n + " maxima: Gumbel location " + TextoFigura(gumbel_->mu) +
                         ", scale " + TextoFigura(gumbel_->beta) + "; GEV shape ";
    ajuste += gev_ ? TextoFigura(gev_->xi) + " (se " + TextoFigura(gev_->seXi) + ")" : std::string("failed");
    ajuste += "; goodness of fit (Anderson-Darling) A2 = " + TextoFigura(bondad_.a2) + ", p = " + TextoFigura(bondad_.p);
    std::string niveles = "family-wise levels by the fit: ";
    for (const NivelCola& l : kNivelesCola) {
        if (l.alfa != kNivelesCola[0].alfa) niveles += "; ";
        const std::optional<double> a = Nivel(l.alfa);
        niveles += std::string(l.nombre) + " " + (a ? "min_Z2 >= " + TextoFigura(*a) : std::string("out of reach"));
    }
    std::vector<std::string> r = {
        ajuste, niveles,
        "p_fwer_ev = the smaller of p_bonferroni and (" + n + " / " + std::to_string(n_) +
            ") x (1 - F(min_Z2)), F the fitted Gumbel; above the largest max_min_Z2 (" + TextoFigura(ordenados_.back()) +
            ") by the fit alone"};
    if (!gev_) r.push_back("the GEV fit did not converge: the shape of the tail is not checked");
    if (Rechazado())
        r.push_back("the extreme-value fit is rejected: goodness of fit p = " + TextoFigura(bondad_.p) +
                    " < 0.01; p_fwer_ev and the levels by the fit are not to be trusted");
    return r;
}

std::string AjusteCola::LineaPiso() {
    return "figures of " + TextoFigura(kPisoCola) + " in p_fwer_ev are floors: the figure is smaller still";
}

double AjusteCola::PorAjuste(double minZ2) const {
    const double x = FiguraImpresa(minZ2);
    if (std::isnan(x)) return 1;
    const double z = (x - gumbel_->mu) / gumbel_->beta;
    // exp(-700) is about 1e-304, already under kPisoCola, so the cut to 0 changes no figure that
    // Evaluar returns.
    if (z > 700) return 0;
    return static_cast<double>(ordenados_.size()) / static_cast<double>(n_) * ColaGumbel(x, *gumbel_);
}

FiguraCola AjusteCola::Evaluar(double minZ2, double pBonferroni) const {
    FiguraCola f;
    if (std::isnan(minZ2)) return f;
    const double ajuste = PorAjuste(minZ2);
    // On a tie the fit is credited, as the comparison is strict.
    f.cota = pBonferroni < ajuste;
    f.p = f.cota ? pBonferroni : ajuste;
    // Written as a negated >= so that 0 and NaN both land on the floor.
    if (!(f.p >= kPisoCola)) {
        f.p = kPisoCola;
        f.piso = true;
    }
    f.extrapolada = FiguraImpresa(minZ2) > ordenados_.back();
    return f;
}

std::optional<double> AjusteCola::Nivel(double alfa) const {
    const auto alcanza = [&](double y) { return PorAjuste(y) <= alfa; };
    // Past this test the tail asked for below is less than 1: alfa 0.05 with 800 numbers of 1000
    // permutations asks for 0.05 x 1000 / 800 = 0.0625.
    if (alcanza(0)) return 0.0;
    // The root of (n / N) (1 - F(x)) = alfa, then the printed figures about it.
    const double cola = alfa * static_cast<double>(n_) / static_cast<double>(ordenados_.size());
    double y = FiguraImpresa(CuantilColaGumbel(cola, *gumbel_));
    if (!std::isfinite(y)) return std::nullopt;
    // Zero has just failed, so the search starts from the least normal double instead of from 0 or
    // a negative root.
    if (!(y > 0)) y = FiguraImpresa(0x1p-1022);
    // Rounding may put y on either side of the level: climb until it passes, then step down while
    // the figure before it passes too, which leaves the least one. Both loops are bounded, hence
    // the last test on return.
    for (int i = 0; i < 100 && !alcanza(y); ++i) y = SiguienteFiguraImpresa(y);
    for (int i = 0; i < 100; ++i) {
        const double a = AnteriorFiguraImpresa(y);
        if (!(a > 0) || !alcanza(a)) break;
        y = a;
    }
    return alcanza(y) && std::isfinite(y) ? std::optional<double>(y) : std::nullopt;
}

FiguraCola FiguraFila(const AjusteCola& a, const FilaInforme& f, std::int32_t S, double pruebas) {
    return a.Evaluar(f.clave, ValorPBonferroni(ValorPConjunto(f.clave, S), pruebas));
}

}  // namespace trvx
