#pragma once
// What every permutation sweep shares: the counts of a group in the
// original tables through a relabelling's masks, and the running maximum of
// the weakest-study Z2 that serves as the sweep's threshold.
#include <cstdint>
#include <limits>
#include <vector>

#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/TestZ.h"
#include "escaneo/nucleos/Nucleos.h"
#include "permutaciones/MaximoPermutado.h"

namespace trvx {

// One original table's share of the counts of a group: its individuals that
// are cases and controls of the permutation.
template <int K>
void ContarLadoPermutado(const TablaGenotipos& t, const std::vector<std::uint64_t>& casos,
                const std::vector<std::uint64_t>& controles, const Variables<K>& X, const Grupos<K>& G, Cuenta& r) {
    for (std::size_t i = 0; i < t.Palabras(); ++i) {
        std::uint64_t y = ~0ULL, o = 0;
        for (int j = 0; j < K; ++j) {
            y &= t.Plano(X[static_cast<std::size_t>(j)], G[static_cast<std::size_t>(j)])[i];
            o |= t.Plano(X[static_cast<std::size_t>(j)], 0)[i];
        }
        // A carrier has no code 0 in the combination: y and o are apart.
        r.A += Popcount(y & casos[i]);
        r.NulF += Popcount(o & casos[i]);
        r.C += Popcount(y & controles[i]);
        r.NulC += Popcount(o & controles[i]);
    }
}

// The counts of group G of X in study s of the permutation.
template <int K>
Cuenta ContarPermutado(const TablasPermutacion& t, std::int32_t s, const Variables<K>& X, const Grupos<K>& G) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    const EstudioPermutado& e = (*t.estudios)[i];
    Cuenta r;
    ContarLadoPermutado<K>((*t.casos)[i], e.casosDeF, e.controlesDeF, X, G, r);
    ContarLadoPermutado<K>((*t.controles)[i], e.casosDeC, e.controlesDeC, X, G, r);
    return r;
}

// The running maximum and the criterion it makes: Z2 >= M passes.
class MaximoCorriente {
public:
    explicit MaximoCorriente(const TablasPermutacion& t)
        : T1_(t.T1), T2_(t.T2), k_(t.correccion), criterio_(T1_, T2_, k_, 0) {}

    // Before any group: every Z2 that is a number passes (Z2 >= 0).
    const CriterioZ& Criterio() const { return criterio_; }
    double Valor() const { return alguno_ ? maximo_ : std::numeric_limits<double>::quiet_NaN(); }
    void Avisar(BarridoBloques* barrido) { barrido_ = barrido; }

    double Z2(const Cuenta& c) const {
        const double Z = AplicarTestZ(T1_, T2_, c.A, c.C, k_, c.NulF, c.NulC);
        return Z * Z;
    }

    // A group that passed study 1 at the bound: its weakest Z2 over the
    // studies, which raises the maximum when larger.
    // True when it raised the maximum.
    template <int K>
    bool Proponer(const TablasPermutacion& t, const Variables<K>& X, const Grupos<K>& G) {
        const auto S = static_cast<std::int32_t>(t.casos->size());
        double minimo = std::numeric_limits<double>::infinity();
        // Study 1 last: it passed the bound already, and most groups that
        // pass it fail another study.
        for (std::int32_t i = 1; i <= S; ++i) {
            const std::int32_t s = i < S ? i + 1 : 1;
            const double z = Z2(ContarPermutado<K>(t, s, X, G));
            // Below the bound (or no number): the group cannot raise it.
            if (!(z >= maximo_)) return false;
            if (z < minimo) minimo = z;
        }
        if (alguno_ && !(minimo > maximo_)) return false;
        alguno_ = true;
        maximo_ = minimo;
        criterio_ = CriterioZ(T1_, T2_, k_, maximo_);
        if (barrido_) barrido_->FijarCriterio(criterio_);
        return true;
    }

private:
    double T1_, T2_, k_;
    bool alguno_ = false;
    double maximo_ = 0;
    CriterioZ criterio_;
    BarridoBloques* barrido_ = nullptr;
};

}  // namespace trvx
