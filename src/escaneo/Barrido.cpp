#include "escaneo/Barrido.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "control/TareasOrdenadas.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/Evaluador.h"

namespace trvx {

namespace {

// Study 1 by the block kernels wherever it writes nothing but what passes:
// hard and fuzzy kinds with intermediate records off, two variables or more.
bool ConBloques(const ContextoEvaluacion& ctx, int K) {
    return K >= 2 && !ctx.intermedios && (ctx.tipo == 0 || ctx.tipo == 1) && NucleoDe(NucleoElegido()) != nullptr;
}

template <int K>
class Barrido {
public:
    Barrido(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, std::int32_t n,
            std::shared_ptr<const TablasEntrelazadas> entrelazadas)
        : ctx_(ctx),
          estado_(estado),
          n_(n),
          cont_(ctx.tablas->pF, ctx.tablas->pC, ctx.numEstudios),
          criterio_(ctx.intermedios ? nullptr : &CriterioDe(ctx, estado)),
          eval_(ctx, estado, cont_, criterio_, memo_) {
        if (criterio_ && ConBloques(ctx, K)) {
            const NucleoBloque nucleo = NucleoDe(NucleoElegido());
            bloques_ = entrelazadas
                           ? std::make_unique<BarridoBloques>(std::move(entrelazadas), nucleo, *criterio_)
                           : std::make_unique<BarridoBloques>(ctx.tablas->pF[0], ctx.tablas->pC[0], nucleo, *criterio_);
            principal_.barrido = bloques_.get();
        }
    }

    void Ejecutar(RangoTrabajador rango, ContadorProgreso& progreso) {
        if (bloques_) {
            const int ayudantes = ProcesadoresDisponibles() - 1;
            ayudantes_.resize(static_cast<std::size_t>(ayudantes + 1));
            anillo_.resize(static_cast<std::size_t>(4 * (ayudantes + 1)));
            tareas_ = std::make_unique<TareasOrdenadas>(progreso, ayudantes, static_cast<int>(anillo_.size()),
                                                        [this](int h) {
                                                            ayudantes_[static_cast<std::size_t>(h)] =
                                                                std::make_unique<Hilo>(bloques_->Gemelo());
                                                        });
        }
        if (K == 2 && bloques_) {
            BarrerBloqueado(rango.ini, rango.fin, [&](std::int32_t v) {
                progreso.Sumar(static_cast<std::uint64_t>(NumGrupos<K>()) * static_cast<std::uint64_t>(n_ - v));
            });
            return;
        }
        if (K == 3 && bloques_) {
            BarrerTriples(rango, progreso);
            return;
        }
        for (std::int32_t v = rango.ini; v <= rango.fin; ++v) {
            casos_ = 0;
            Fijar<0>(v);
            progreso.Sumar(casos_);
        }
    }

private:
    // A task of the blocked sweep: the values u0..u1 of the last prefix
    // variable X_[K-2] (one block of the kernels) against the last variables
    // of blocks b0 .. b1 - 1, a segment of their stream; when the task list
    // spans several prefixes, the variable v before it (K = 3); v = 0 takes
    // the prefix fixed in prefijos_. `ultima`: the last segment of u0..u1,
    // whose consumption evaluates the passes of all of them.
    struct Tarea {
        std::int32_t v, u0, u1, b0, b1;
        bool ultima;
    };

    // The segments of the last variables of a block of prefixes: L blocks
    // each from the block holding u0 + 1, the last one to the end.
    struct Segmentos {
        std::int32_t L, bloques;
        std::int64_t De(std::int32_t u0) const {
            const std::int64_t resto = bloques - u0 / TablaEntrelazada::kCarriles;
            return resto > L ? (resto + L - 1) / L : 1;
        }
        Tarea Segmento(std::int32_t v, std::int32_t u0, std::int32_t u1, std::int64_t s) const {
            const std::int32_t b0 = u0 / TablaEntrelazada::kCarriles + static_cast<std::int32_t>(s) * L;
            const bool ultima = s + 1 == De(u0);
            return Tarea{v, u0, u1, b0, ultima ? bloques : b0 + L, ultima};
        }
    };

    Segmentos SegmentosDelBarrido(std::int32_t B) const {
        return Segmentos{SegmentoDe(bloques_->Casos().Palabras(), B), bloques_->Casos().NumBloques()};
    }

    // The last prefix variable X_[K-2] = u for u = desde..hasta, the earlier
    // ones fixed: B values of u at a time, each block in segments (a task
    // each); despues(u) is called after the passes of each u have been
    // evaluated.
    template <class Despues>
    void BarrerBloqueado(std::int32_t desde, std::int32_t hasta, Despues&& despues) {
        if (hasta < desde) return;
        const std::int32_t B = BloqueDe(bloques_->Casos().Palabras());
        const Segmentos seg = SegmentosDelBarrido(B);
        // primera[i]: the first task of block i of prefixes.
        const std::int64_t nb = (static_cast<std::int64_t>(hasta) - desde) / B + 1;
        std::vector<std::int64_t> primera(static_cast<std::size_t>(nb + 1), 0);
        for (std::int64_t i = 0; i < nb; ++i)
            primera[static_cast<std::size_t>(i + 1)] =
                primera[static_cast<std::size_t>(i)] + seg.De(desde + static_cast<std::int32_t>(i) * B);
        BarrerTareas(
            primera.back(),
            [&](std::int64_t t) {
                const auto i = std::upper_bound(primera.begin(), primera.end(), t) - primera.begin() - 1;
                const std::int32_t u0 = desde + static_cast<std::int32_t>(i) * B;
                return seg.Segmento(0, u0, hasta - u0 < B ? hasta : u0 + B - 1, t - primera[static_cast<std::size_t>(i)]);
            },
            despues);
    }

    // Triples over first variables rango.ini..rango.fin in one task list,
    // so that helper threads can compute ahead across first variables.
    void BarrerTriples(RangoTrabajador rango, ContadorProgreso& progreso) {
        if (rango.fin < rango.ini) return;
        const std::int32_t B = BloqueDe(bloques_->Casos().Palabras());
        const Segmentos seg = SegmentosDelBarrido(B);
        // The tasks of first variable v: its blocks of u = v + 1 .. n_, each
        // in segments.
        const auto tareasDe = [&](std::int32_t v) {
            std::int64_t n = 0;
            for (std::int64_t u0 = v + 1; u0 <= n_; u0 += B) n += seg.De(static_cast<std::int32_t>(u0));
            return n;
        };
        // primera[i]: the first task of first variable rango.ini + i.
        std::vector<std::int64_t> primera(static_cast<std::size_t>(rango.fin - rango.ini + 2), 0);
        for (std::int32_t v = rango.ini; v <= rango.fin; ++v)
            primera[static_cast<std::size_t>(v - rango.ini + 1)] = primera[static_cast<std::size_t>(v - rango.ini)] + tareasDe(v);
        BarrerTareas(
            primera.back(),
            [&](std::int64_t t) {
                const auto i = std::upper_bound(primera.begin(), primera.end(), t) - primera.begin() - 1;
                const std::int32_t v = rango.ini + static_cast<std::int32_t>(i);
                std::int64_t s = t - primera[static_cast<std::size_t>(i)];
                std::int32_t u0 = v + 1;
                for (std::int64_t d = seg.De(u0); s >= d; d = seg.De(u0)) {
                    s -= d;
                    u0 += B;
                }
                return seg.Segmento(v, u0, n_ - u0 < B ? n_ : u0 + B - 1, s);
            },
            [&](std::int32_t u) {
                progreso.Sumar(static_cast<std::uint64_t>(NumGrupos<K>()) * static_cast<std::uint64_t>(n_ - u));
            });
    }

    // Tasks 0..total-1 (tarea(t) says which), computed here or ahead by
    // helper threads on idle processors; the passes are evaluated on this
    // thread, in task order, that is in scan order: those of a segment that
    // is not its block's last are kept until the last one is consumed.
    template <class DeTarea, class Despues>
    void BarrerTareas(std::int64_t total, DeTarea&& tarea, Despues&& despues) {
        tareas_->Ejecutar(
            total,
            [&](int h, std::int64_t t) {
                const Tarea T = tarea(t);
                Hilo& hilo = h == 0 ? principal_ : *ayudantes_[static_cast<std::size_t>(h)];
                const PrefijoBloque* previo = K > 2 ? &prefijos_[K > 2 ? K - 3 : 0] : nullptr;
                if (T.v != 0) {
                    if (hilo.v != T.v) {
                        FijarPrefijo(hilo.previo, nullptr, T.v);
                        hilo.v = T.v;
                    }
                    previo = &hilo.previo;
                }
                auto& pasan = anillo_[static_cast<std::size_t>(t % tareas_->Ventana())];
                const std::size_t m = static_cast<std::size_t>(T.u1 - T.u0 + 1);
                if (hilo.bloque.size() < m) hilo.bloque.resize(m);
                if (pasan.size() < m) pasan.resize(m);
                for (std::int32_t u = T.u0; u <= T.u1; ++u) {
                    FijarPrefijo(hilo.bloque[static_cast<std::size_t>(u - T.u0)], previo, u);
                    pasan[static_cast<std::size_t>(u - T.u0)].clear();
                }
                // The prefixes of a task share `previo`: kernels that derive
                // rows from it get its cells once per block.
                hilo.barrido->RecorrerPares(hilo.bloque, T.u0, T.u1, previo, T.b0, T.b1,
                                            [&](std::int32_t u, std::int32_t w, int celda) {
                                                pasan[static_cast<std::size_t>(u - T.u0)].push_back({w, celda});
                                            });
            },
            [&](std::int64_t t) {
                const Tarea T = tarea(t);
                auto& pasan = anillo_[static_cast<std::size_t>(t % tareas_->Ventana())];
                const std::size_t m = static_cast<std::size_t>(T.u1 - T.u0 + 1);
                if (!T.ultima) {
                    // The slot is reused by a later task before this block's
                    // last segment is consumed.
                    if (guardadas_.size() < m) guardadas_.resize(m);
                    for (std::size_t i = 0; i < m; ++i)
                        guardadas_[i].insert(guardadas_[i].end(), pasan[i].begin(), pasan[i].end());
                    return;
                }
                if (T.v != 0 && X_[0] != T.v) {
                    X_[0] = T.v;
                    cont_.FijarVariable(0, T.v);
                }
                for (std::int32_t u = T.u0; u <= T.u1; ++u) {
                    if constexpr (K >= 2) {
                        X_[K - 2] = u;
                        cont_.FijarVariable(K - 2, u);
                    }
                    evaluado_ = 0;
                    const std::size_t i = static_cast<std::size_t>(u - T.u0);
                    if (i < guardadas_.size()) {
                        AprobarLista(guardadas_[i]);
                        guardadas_[i].clear();
                    }
                    AprobarLista(pasan[i]);
                    despues(u);
                }
            });
    }

    // The rows of both groups of a prefix: the planes of v when there is
    // no previous level, else `previo` with each group of v. Reads only the
    // tables besides its arguments, so that helper threads may call it.
    void FijarPrefijo(PrefijoBloque& p, const PrefijoBloque* previo, std::int32_t v) const {
        if (!previo) {
            p.f.Iniciar(bloques_->Casos(), v);
            p.c.Iniciar(bloques_->Controles(), v);
        } else {
            p.f.Extender(previo->f, bloques_->Casos(), v);
            p.c.Extender(previo->c, bloques_->Controles(), v);
        }
    }

    // The study-1 passes of one prefix, in order. The hard kind reads the
    // rows of the last variable in study 2 for each: they are asked of the
    // memory a few passes ahead, as a pass's last variable is anywhere in a
    // table far larger than the caches.
    void AprobarLista(const std::vector<std::pair<std::int32_t, int>>& pases) {
        constexpr std::size_t kAdelanto = 8;
        const bool anticipar = ctx_.tipo == 0 && ctx_.numEstudios > 1;
        if (anticipar)
            for (std::size_t j = 0; j < kAdelanto && j < pases.size(); ++j) Anticipar(pases[j]);
        for (std::size_t j = 0; j < pases.size(); ++j) {
            if (anticipar && j + kAdelanto < pases.size()) Anticipar(pases[j + kAdelanto]);
            Aprobado(pases[j].first, pases[j].second);
        }
    }

    // Asks for study 2's planes that the pass reads: code 0 and the last
    // variable's group, in both groups of individuals. Always inlined: a
    // function that only prefetches counts as one without effects, and
    // calls of it are dropped.
    [[gnu::always_inline]] void Anticipar(const std::pair<std::int32_t, int>& pase) const {
        const TablaGenotipos &f = ctx_.tablas->pF[1], &c = ctx_.tablas->pC[1];
        const int g = pase.second % 3 + 1;
        const std::uint64_t* planos[4] = {f.Plano(pase.first, 0), f.Plano(pase.first, g), c.Plano(pase.first, 0),
                                          c.Plano(pase.first, g)};
        const std::size_t bytes[4] = {f.Palabras() * 8, f.Palabras() * 8, c.Palabras() * 8, c.Palabras() * 8};
        for (int k = 0; k < 4; ++k) {
            const char* ini = reinterpret_cast<const char*>(planos[k]);
            for (std::size_t a = 0; a < bytes[k]; a += 64) __builtin_prefetch(ini + a);
            if (bytes[k] > 0) __builtin_prefetch(ini + bytes[k] - 1);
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
                if constexpr (J + 2 < K) FijarPrefijo(prefijos_[J], J == 0 ? nullptr : &prefijos_[J > 0 ? J - 1 : 0], v);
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
    // What one thread of the blocked sweep works on: its kernel sweep and
    // level K-1 of each u of its current block.
    struct Hilo {
        Hilo() = default;
        explicit Hilo(BarridoBloques gemelo)
            : propio(std::make_unique<BarridoBloques>(std::move(gemelo))), barrido(propio.get()) {}
        std::unique_ptr<BarridoBloques> propio;
        BarridoBloques* barrido = nullptr;
        std::vector<PrefijoBloque> bloque;
        std::int32_t v = 0;     // variable of `previo` (0: none yet)
        PrefijoBloque previo;  // level K-2 of tasks that name their v
    };
    Hilo principal_;                                // this thread's, on bloques_
    std::vector<std::unique_ptr<Hilo>> ayudantes_;  // helper h's, element h
    // Per task slot, per u of its block: the passes (last variable, cell).
    std::vector<std::vector<std::vector<std::pair<std::int32_t, int>>>> anillo_;
    // Per u of the block being consumed: the passes of its segments before
    // the last, in scan order.
    std::vector<std::vector<std::pair<std::int32_t, int>>> guardadas_;
    std::int32_t evaluado_ = 0;  // last variable of the last fuzzy evaluation of the prefix
    // Destroyed first: its helpers use everything above.
    std::unique_ptr<TareasOrdenadas> tareas_;
};

}  // namespace

template <int K>
void BarrerCombinaciones(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, RangoTrabajador rango,
                         std::int32_t n, ContadorProgreso& progreso,
                         std::shared_ptr<const TablasEntrelazadas> entrelazadas) {
    Barrido<K> barrido(ctx, estado, n, std::move(entrelazadas));
    barrido.Ejecutar(rango, progreso);
}

std::shared_ptr<const TablasEntrelazadas> TablasDelBarrido(const ContextoEvaluacion& ctx, int K) {
    if (!ConBloques(ctx, K)) return nullptr;
    return std::make_shared<const TablasEntrelazadas>(ctx.tablas->pF[0], ctx.tablas->pC[0]);
}

std::uint64_t CasosTotales(int K, std::int32_t n) {
    if (K == 1) return n > 0 ? static_cast<std::uint64_t>(n) * 3 : 0;
    const double total = CalcularCombinaciones(K - 1, n, 0);
    return total > 0 ? static_cast<std::uint64_t>(total) : 0;
}

template void BarrerCombinaciones<1>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&, std::shared_ptr<const TablasEntrelazadas>);
template void BarrerCombinaciones<2>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&, std::shared_ptr<const TablasEntrelazadas>);
template void BarrerCombinaciones<3>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&, std::shared_ptr<const TablasEntrelazadas>);
template void BarrerCombinaciones<4>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&, std::shared_ptr<const TablasEntrelazadas>);
template void BarrerCombinaciones<5>(const ContextoEvaluacion&, EstadoTrabajador&, RangoTrabajador, std::int32_t,
                                     ContadorProgreso&, std::shared_ptr<const TablasEntrelazadas>);

}  // namespace trvx
