#include "permutaciones/MaximoPermutado.h"

#include <limits>
#include <memory>

#include "escaneo/BarridoBloques.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/Evaluador.h"
#include "estadistica/TestZ.h"
#include "escaneo/nucleos/Nucleos.h"

namespace trvx {

namespace {

// One original table's share of the counts of a group: its individuals that
// are cases and controls of the permutation.
template <int K>
void ContarLado(const TablaGenotipos& t, const std::vector<std::uint64_t>& casos,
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
    ContarLado<K>((*t.casos)[i], e.casosDeF, e.controlesDeF, X, G, r);
    ContarLado<K>((*t.controles)[i], e.casosDeC, e.controlesDeC, X, G, r);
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
    template <int K>
    void Proponer(const TablasPermutacion& t, const Variables<K>& X, const Grupos<K>& G) {
        const auto S = static_cast<std::int32_t>(t.casos->size());
        double minimo = std::numeric_limits<double>::infinity();
        // Study 1 last: it passed the bound already, and most groups that
        // pass it fail another study.
        for (std::int32_t i = 1; i <= S; ++i) {
            const std::int32_t s = i < S ? i + 1 : 1;
            const double z = Z2(ContarPermutado<K>(t, s, X, G));
            // Below the bound (or no number): the group cannot raise it.
            if (!(z >= maximo_)) return;
            if (z < minimo) minimo = z;
        }
        if (alguno_ && !(minimo > maximo_)) return;
        alguno_ = true;
        maximo_ = minimo;
        criterio_ = CriterioZ(T1_, T2_, k_, maximo_);
        if (barrido_) barrido_->FijarCriterio(criterio_);
    }

private:
    double T1_, T2_, k_;
    bool alguno_ = false;
    double maximo_ = 0;
    CriterioZ criterio_;
    BarridoBloques* barrido_ = nullptr;
};

template <int K>
Grupos<K> GruposDeCelda(int celda) {
    Grupos<K> G;
    for (int j = K - 1, r = celda; j >= 0; --j, r /= 3) G[static_cast<std::size_t>(j)] = r % 3 + 1;
    return G;
}

// One variable: every group is counted in every study.
void BarrerVariables(const TablasPermutacion& t, MaximoCorriente& maximo, ContadorProgreso& progreso) {
    const std::int32_t n = (*t.casos)[0].NumVariables();
    for (std::int32_t v = 1; v <= n; ++v) {
        for (int g = 1; g <= 3; ++g) maximo.Proponer<1>(t, Variables<1>{v}, Grupos<1>{g});
        progreso.Sumar(3);
    }
}

// Study 1's tables of the permutation as the plain scan holds them.
struct PrimerEstudio {
    explicit PrimerEstudio(const TablasPermutacion& t) {
        const EstudioPermutado& e = (*t.estudios)[0];
        f.push_back(TablaPermutada((*t.casos)[0], (*t.controles)[0], e.columnasF));
        c.push_back(TablaPermutada((*t.casos)[0], (*t.controles)[0], e.columnasC));
    }
    std::vector<TablaGenotipos> f, c;
};

// Two variables or more without a block kernel: every combination counted
// in study 1 from the prefix rows of the scan's enumeration.
template <int K>
class BarridoCombinaciones {
public:
    BarridoCombinaciones(const TablasPermutacion& t, MaximoCorriente& maximo)
        : t_(t), maximo_(maximo), n_((*t.casos)[0].NumVariables()), primero_(t), cont_(primero_.f, primero_.c, 1) {}

    void Ejecutar(ContadorProgreso& progreso) {
        for (std::int32_t v = 1; v <= n_; ++v) {
            casos_ = 0;
            Fijar<0>(v);
            progreso.Sumar(casos_);
        }
    }

private:
    template <int J>
    void Fijar(std::int32_t v) {
        X_[J] = v;
        cont_.FijarVariable(J, v);
        if constexpr (J + 1 < K) {
            for (std::int32_t w = v + 1; w <= n_; ++w) Fijar<J + 1>(w);
        } else {
            Combinacion();
        }
    }

    void Combinacion() {
        constexpr int n = NumGrupos<K>();
        casos_ += n;
        std::int32_t A[n], C[n];
        std::int64_t quizas[n];
        for (int p = 0; p < n / 3; p += 3) cont_.PortadoresNueve(1, p, A + 3 * p, C + 3 * p);
        std::int32_t nulF, nulC;
        cont_.Faltantes(1, nulF, nulC);
        maximo_.Criterio().CribarLote(A, C, n, nulF, nulC, quizas);
        for (int i = 0; i < n; ++i) {
            if (!quizas[i] || maximo_.Criterio().Calcular(A[i], nulF, C[i], nulC) != Veredicto::Pasa) continue;
            maximo_.Proponer<K>(t_, X_, GruposDeCelda<K>(i));
        }
    }

    const TablasPermutacion& t_;
    MaximoCorriente& maximo_;
    std::int32_t n_;
    PrimerEstudio primero_;
    ContadorPrefijo<K> cont_;
    Variables<K> X_{};
    std::uint64_t casos_ = 0;
};

// Two variables or more with the block kernels on study 1's interleaved
// tables: the prefixes that differ in their last variable, a block of them
// at a time, against the stream of last variables.
template <int K>
class BarridoBloqueado {
public:
    BarridoBloqueado(const TablasPermutacion& t, MaximoCorriente& maximo, NucleoBloque nucleo)
        : t_(t),
          maximo_(maximo),
          n_((*t.casos)[0].NumVariables()),
          barrido_(Entrelazar(t), nucleo, maximo.Criterio()) {
        maximo_.Avisar(&barrido_);
    }
    ~BarridoBloqueado() { maximo_.Avisar(nullptr); }
    BarridoBloqueado(const BarridoBloqueado&) = delete;
    BarridoBloqueado& operator=(const BarridoBloqueado&) = delete;

    // Study 1's permuted tables in the interleaved layout, made a variable
    // at a time.
    static std::shared_ptr<const TablasEntrelazadas> Entrelazar(const TablasPermutacion& t) {
        const EstudioPermutado& e = (*t.estudios)[0];
        const TablaGenotipos& F = (*t.casos)[0];
        const TablaGenotipos& C = (*t.controles)[0];
        TablaEntrelazada f = EntrelazadaPermutada(F, C, e.columnasF);
        TablaEntrelazada c = EntrelazadaPermutada(F, C, e.columnasC);
        return std::make_shared<const TablasEntrelazadas>(std::move(f), std::move(c));
    }

    void Ejecutar(ContadorProgreso& progreso) {
        if constexpr (K == 2) {
            Bloques(1, n_, progreso);
        } else {
            for (std::int32_t v = 1; v <= n_; ++v) Fijar<0>(v, progreso);
        }
    }

private:
    // Prefix levels 1..K-2 (variables before the last prefix variable).
    template <int J>
    void Fijar(std::int32_t v, ContadorProgreso& progreso) {
        X_[J] = v;
        FijarPrefijo(prefijos_[J], J == 0 ? nullptr : &prefijos_[J > 0 ? J - 1 : 0], v);
        if constexpr (J + 3 == K) {
            Bloques(v + 1, n_, progreso);
        } else if constexpr (J + 3 < K) {
            for (std::int32_t w = v + 1; w <= n_; ++w) Fijar<J + 1>(w, progreso);
        }
    }

    void FijarPrefijo(PrefijoBloque& p, const PrefijoBloque* previo, std::int32_t v) const {
        if (!previo) {
            p.f.Iniciar(barrido_.Casos(), v);
            p.c.Iniciar(barrido_.Controles(), v);
        } else {
            p.f.Extender(previo->f, barrido_.Casos(), v);
            p.c.Extender(previo->c, barrido_.Controles(), v);
        }
    }

    // The last prefix variable u = desde..hasta, B values at a time.
    void Bloques(std::int32_t desde, std::int32_t hasta, ContadorProgreso& progreso) {
        const std::int32_t B = BloqueDe(barrido_.Casos().Palabras());
        const PrefijoBloque* previo = K > 2 ? &prefijos_[K > 2 ? K - 3 : 0] : nullptr;
        for (std::int32_t u0 = desde; u0 <= hasta; u0 += B) {
            const std::int32_t u1 = hasta - u0 < B ? hasta : u0 + B - 1;
            bloque_.resize(static_cast<std::size_t>(u1 - u0 + 1));
            for (std::int32_t u = u0; u <= u1; ++u) FijarPrefijo(bloque_[static_cast<std::size_t>(u - u0)], previo, u);
            barrido_.RecorrerPares(bloque_, u0, u1, [&](std::int32_t u, std::int32_t w, int celda) {
                X_[K - 2] = u;
                X_[K - 1] = w;
                maximo_.Proponer<K>(t_, X_, GruposDeCelda<K>(celda));
            });
            std::uint64_t casos = 0;
            for (std::int32_t u = u0; u <= u1; ++u)
                casos += static_cast<std::uint64_t>(NumGrupos<K>()) * static_cast<std::uint64_t>(n_ - u);
            progreso.Sumar(casos);
        }
    }

    const TablasPermutacion& t_;
    MaximoCorriente& maximo_;
    std::int32_t n_;
    BarridoBloques barrido_;
    Variables<K> X_{};  // the combination of the pass at hand
    PrefijoBloque prefijos_[K > 2 ? K - 2 : 1];
    std::vector<PrefijoBloque> bloque_;
};

template <int K>
double Maximo(const TablasPermutacion& t, ContadorProgreso& progreso) {
    MaximoCorriente maximo(t);
    if (t.casos->empty() || (*t.casos)[0].NumVariables() < K) return maximo.Valor();
    const NucleoBloque nucleo = NucleoDe(NucleoElegido());
    if constexpr (K == 1) {
        BarrerVariables(t, maximo, progreso);
    } else if (nucleo) {
        BarridoBloqueado<K> b(t, maximo, nucleo);
        b.Ejecutar(progreso);
    } else {
        BarridoCombinaciones<K> b(t, maximo);
        b.Ejecutar(progreso);
    }
    return maximo.Valor();
}

}  // namespace

double MaximoMinimoZ2(int K, const TablasPermutacion& tablas, ContadorProgreso& progreso) {
    switch (K) {
        case 1: return Maximo<1>(tablas, progreso);
        case 2: return Maximo<2>(tablas, progreso);
        case 3: return Maximo<3>(tablas, progreso);
        case 4: return Maximo<4>(tablas, progreso);
        default: return Maximo<5>(tablas, progreso);
    }
}

}  // namespace trvx
