#include "escaneo/Barrido.h"

#include <memory>
#include <utility>
#include <vector>

#include "escaneo/BarridoBloques.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/Evaluador.h"

namespace trvx {

namespace {

template <int K>
class Barrido {
public:
    Barrido(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, std::int32_t n)
        : ctx_(ctx),
          estado_(estado),
          n_(n),
          cont_(ctx.tablas->pF, ctx.tablas->pC, ctx.numEstudios),
          criterio_(ctx.intermedios ? nullptr : &CriterioDe(ctx, estado)),
          eval_(ctx, estado, cont_, criterio_, memo_) {
        // Study 1 by the block kernels wherever it writes nothing but what
        // passes: hard and fuzzy kinds with intermediate records off.
        const NucleoBloque nucleo = NucleoDe(NucleoElegido());
        if (K >= 2 && nucleo && criterio_ && (ctx.tipo == 0 || ctx.tipo == 1))
            bloques_ = std::make_unique<BarridoBloques>(ctx.tablas->pF[0], ctx.tablas->pC[0], nucleo, *criterio_);
    }

    void Ejecutar(RangoTrabajador rango, ContadorProgreso& progreso) {
        if (K == 2 && bloques_) {
            BarrerBloqueado(rango.ini, rango.fin, [&](std::int32_t v) {
                progreso.Sumar(static_cast<std::uint64_t>(NumGrupos<K>()) * static_cast<std::uint64_t>(n_ - v));
            });
            return;
        }
        for (std::int32_t v = rango.ini; v <= rango.fin; ++v) {
            casos_ = 0;
            Fijar<0>(v);
            progreso.Sumar(casos_);
        }
    }

private:
    // The last prefix variable X_[K-2] = u for u = desde..hasta, the earlier
    // ones fixed: the block kernels take B values of u at a time against
    // the stream of last variables; the study-1 passes of each u are then
    // evaluated in scan order, and despues(u) is called after them.
    template <class Despues>
    void BarrerBloqueado(std::int32_t desde, std::int32_t hasta, Despues&& despues) {
        const int B = BloqueElegido();
        for (std::int32_t u0 = desde; u0 <= hasta; u0 += B) {
            const std::int32_t u1 = hasta - u0 < B ? hasta : u0 + B - 1;
            const std::size_t m = static_cast<std::size_t>(u1 - u0 + 1);
            if (bloque_.size() < m) {
                bloque_.resize(m);
                aprobados_.resize(m);
            }
            for (std::int32_t u = u0; u <= u1; ++u) {
                FijarPrefijo<K - 2>(bloque_[static_cast<std::size_t>(u - u0)], u);
                aprobados_[static_cast<std::size_t>(u - u0)].clear();
            }
            bloques_->RecorrerPares(bloque_, u0, u1, [&](std::int32_t u, std::int32_t w, int celda) {
                aprobados_[static_cast<std::size_t>(u - u0)].push_back({w, celda});
            });
            for (std::int32_t u = u0; u <= u1; ++u) {
                if constexpr (K >= 2) {
                    X_[K - 2] = u;
                    cont_.FijarVariable(K - 2, u);
                }
                evaluado_ = 0;
                for (const auto& [w, celda] : aprobados_[static_cast<std::size_t>(u - u0)]) Aprobado(w, celda);
                despues(u);
            }
        }
    }

    // The rows of both groups of the prefix whose variable at position L
    // (0-based) is v: the planes of v at position 0, later positions
    // prefijos_[L - 1] with each group of v.
    template <int L>
    void FijarPrefijo(PrefijoBloque& p, std::int32_t v) {
        if constexpr (L == 0) {
            p.f.Iniciar(bloques_->Casos(), v);
            p.c.Iniciar(bloques_->Controles(), v);
        } else if constexpr (L > 0) {
            p.f.Extender(prefijos_[L - 1].f, bloques_->Casos(), v);
            p.c.Extender(prefijos_[L - 1].c, bloques_->Controles(), v);
        }
    }

    // A study-1 pass of cell `celda` with last variable w: the hard kind
    // goes on with study 2 (study 1 passed and wrote nothing); the fuzzy
    // kind evaluates the combination once, as the scan would (a fuzzy
    // evaluation with no study-1 pass writes nothing).
    void Aprobado(std::int32_t w, int celda) {
        X_[K - 1] = w;
        cont_.FijarVariable(K - 1, w);
        estado_.mvarControldeImpresionFuzzy = 0;
        if (ctx_.tipo == 1) {
            if (evaluado_ == w) return;
            evaluado_ = w;
            eval_.Fuzzy(X_, 1);
            return;
        }
        Grupos<K> G;
        for (int j = K - 1, r = celda; j >= 0; --j, r /= 3) G[static_cast<std::size_t>(j)] = r % 3 + 1;
        eval_.Hard(X_, G, ctx_.numEstudios > 1 ? 2 : 1);
    }

    template <int J>
    void Fijar(std::int32_t v) {
        X_[J] = v;
        cont_.FijarVariable(J, v);
        if constexpr (J + 1 < K) {
            if (bloques_) {
                // Prefix levels before the last prefix variable, which the
                // blocked sweep takes.
                if constexpr (J + 2 < K) FijarPrefijo<J>(prefijos_[J], v);
                if constexpr (J + 3 == K) {
                    BarrerBloqueado(v + 1, n_, [&](std::int32_t u) {
                        casos_ += static_cast<std::uint64_t>(NumGrupos<K>()) * static_cast<std::uint64_t>(n_ - u);
                    });
                    return;
                }
            }
            for (std::int32_t w = v + 1; w <= n_; ++w) Fijar<J + 1>(w);
        } else {
            Combinacion();
        }
    }

    void Combinacion() {
        casos_ += NumGrupos<K>();
        if (ctx_.tipo == 0)
            Hard();
        else if (ctx_.tipo == 1)
            Llamar();
        else
            FuzzyRepetida();
    }

    void Llamar() {
        estado_.mvarControldeImpresionFuzzy = 0;
        eval_.Fuzzy(X_, 1);
    }

    // With a kind other than 0 and 1 the evaluation is the same for every
    // group pattern; one that wrote nothing (no result, no intermediate
    // records) would write nothing again.
    void FuzzyRepetida() {
        for (int i = 0; i < NumGrupos<K>(); ++i) {
            estado_.mvarControldeImpresionFuzzy = 0;
            if (eval_.Fuzzy(X_, 1) == 0 && !ctx_.intermedios) return;
        }
    }

    // Study 1 is decided from the prefix rows: a case that fails there with
    // intermediate records off writes nothing and is not evaluated further.
    void Hard() {
        Grupos<K> G;
        G.fill(1);
        if (ctx_.intermedios || !criterio_) {
            do {
                estado_.mvarControldeImpresionFuzzy = 0;
                eval_.Hard(X_, G, 1);
            } while (SiguienteGrupo<K>(G));
            return;
        }
        constexpr int n = NumGrupos<K>();
        std::int32_t A[n], C[n];
        std::int64_t quizas[n];
        if constexpr (K == 1) {
            cont_.PortadoresTres(1, 0, A, C);
        } else {
            for (int p = 0; p < n / 3; p += 3) cont_.PortadoresNueve(1, p, A + 3 * p, C + 3 * p);
        }
        std::int32_t nulF, nulC;
        cont_.Faltantes(1, nulF, nulC);
        criterio_->CribarLote(A, C, n, nulF, nulC, quizas);
        for (int i = 0; i < n; ++i) {
            if (!quizas[i]) continue;
            // Past the screen few cases remain: Z is computed for them.
            if (criterio_->Calcular(A[i], nulF, C[i], nulC) != Veredicto::Pasa) continue;
            for (int j = K - 1, r = i; j >= 0; --j, r /= 3) G[static_cast<std::size_t>(j)] = r % 3 + 1;
            estado_.mvarControldeImpresionFuzzy = 0;
            eval_.Hard(X_, G, 1);
        }
    }

    const ContextoEvaluacion& ctx_;
    EstadoTrabajador& estado_;
    std::int32_t n_;
    Variables<K> X_{};
    ContadorPrefijo<K> cont_;
    CriterioZ* criterio_;
    MemoriaFuzzy<K> memo_;
    Evaluador<K, ContadorPrefijo<K>> eval_;
    std::uint64_t casos_ = 0;
    std::unique_ptr<BarridoBloques> bloques_;
    PrefijoBloque prefijos_[K > 2 ? K - 2 : 1];  // prefix levels 1..K-2
    std::vector<PrefijoBloque> bloque_;         // level K-1 of each u of a block
    std::vector<std::vector<std::pair<std::int32_t, int>>> aprobados_;  // per u: (last variable, cell)
    std::int32_t evaluado_ = 0;  // last variable of the last fuzzy evaluation of the prefix
};

}  // namespace

template <int K>
void BarrerCombinaciones(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, RangoTrabajador rango,
                         std::int32_t n, ContadorProgreso& progreso) {
    Barrido<K> barrido(ctx, estado, n);
    barrido.Ejecutar(rango, progreso);
}

std::uint64_t CasosTotales(int K, std::int32_t n) {
    if (K == 1) return n > 0 ? static_cast<std::uint64_t>(n) * 3 : 0;
    const double total = CalcularCombinaciones(K - 1, n, 0);
    return total > 0 ? static_cast<std::uint64_t>(total) : 0;
}

template void BarrerCombinaciones<1>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&);
template void BarrerCombinaciones<2>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&);
template void BarrerCombinaciones<3>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&);
template void BarrerCombinaciones<4>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&);
template void BarrerCombinaciones<5>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&);

}  // namespace trvx
