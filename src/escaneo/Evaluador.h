#pragma once
// The evaluation of one combination study by study (hard and fuzzy kinds),
// written once over K and over the source of the counts: the scan's worker
// counts from prefixes of its enumeration, other callers count directly.
//
// A Contador provides `Cuenta Contar(std::int32_t estudio, const Grupos<K>&)`:
// the counts of cases (A, NulF) and controls (C, NulC) of one group.
//
// Fuzzy replay: a fuzzy evaluation of study s that ends with the stop flag
// clear has written intermediate records only, and writes the very same
// records whenever study s is reached again for the same combination (a NaN
// in the last group of s lets the earlier study go on with its next group).
// It is computed once and replayed; with intermediate records off it writes
// nothing and is skipped.
#include <vector>

#include "escaneo/DecisionZ.h"
#include "escaneo/Evaluacion.h"
#include "escaneo/FiltroRuido.h"
#include "escaneo/nucleos/Nucleos.h"

namespace trvx {

template <int K>
constexpr int NumGrupos() {
    int r = 1;
    for (int i = 0; i < K; ++i) r *= 3;
    return r;
}

// Next group tuple in lexicographic order, the first variable slowest.
template <int K>
bool SiguienteGrupo(Grupos<K>& G) {
    int i = K - 1;
    while (i >= 0 && G[static_cast<std::size_t>(i)] == 3) G[static_cast<std::size_t>(i--)] = 1;
    if (i < 0) return false;
    ++G[static_cast<std::size_t>(i)];
    return true;
}

template <int K>
bool UltimoGrupo(const Grupos<K>& G) {
    for (int g : G)
        if (g != 3) return false;
    return true;
}

// What a fuzzy evaluation of one combination remembers per study.
template <int K>
struct MemoriaFuzzy {
    struct Suceso {
        Grupos<K> G;
        ConteosTest t;
        bool subestudio = false;  // here the evaluation of the next study took place
    };
    std::vector<char> conocido;                 // per study: evaluated, ended with the stop flag clear
    std::vector<std::vector<Suceso>> sucesos;   // per study: its records, in order

    void Reiniciar(std::int32_t numEstudios) {
        const std::size_t n = static_cast<std::size_t>(numEstudios < 0 ? 0 : numEstudios) + 2;
        conocido.assign(n, 0);
        if (sucesos.size() < n) sucesos.resize(n);
    }
    bool Conocido(std::int32_t s) const {
        return s >= 0 && static_cast<std::size_t>(s) < conocido.size() && conocido[static_cast<std::size_t>(s)];
    }
};

// Replays the records a clear fuzzy evaluation of study s wrote.
template <int K, class Escribir>
void RepetirSucesos(const MemoriaFuzzy<K>& memo, std::int32_t s, const Escribir& escribir) {
    for (const auto& e : memo.sucesos[static_cast<std::size_t>(s)]) {
        if (e.subestudio)
            RepetirSucesos<K>(memo, s + 1, escribir);
        else
            escribir(e.G, e.t, s);
    }
}

template <int K, class Contador>
class Evaluador {
public:
    Evaluador(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, Contador& contador,
              CriterioZ* criterio, MemoriaFuzzy<K>& memo)
        : ctx_(ctx), estado_(estado), cont_(contador), criterio_(criterio), memo_(memo) {}

    int Hard(const Variables<K>& X, const Grupos<K>& G, std::int32_t s) {
        const Veredicto v = Probar(X, G, s, nullptr);
        if (v == Veredicto::Pasa && s < ctx_.numEstudios) return Hard(X, G, s + 1);
        if (v == Veredicto::Pasa && s == ctx_.numEstudios) {
            if (ctx_.filtro) {
                estado_.intImpresionFuzzy = 0;
                AplicarFiltroRuido<K>(ctx_, estado_, X, G, 1);
            }
            GuardaDatosHard<K>(X, G, kDestinoResultados, ctx_.ficheros);
            return 1;
        }
        return 0;
    }

    int Fuzzy(const Variables<K>& X, std::int32_t s) {
        memo_.Reiniciar(ctx_.numEstudios);
        return FuzzyDesde(X, s);
    }

private:
    using Suceso = typename MemoriaFuzzy<K>::Suceso;

    // Counts the group in study s, tests it and writes the intermediate
    // record (kept in `registro` for replay when given).
    Veredicto Probar(const Variables<K>& X, const Grupos<K>& G, std::int32_t s, std::vector<Suceso>* registro) {
        const Cuenta c = cont_.Contar(s, G);
        if (!ctx_.intermedios && criterio_) return criterio_->Decidir(c.A, c.NulF, c.C, c.NulC);
        const ConteosTest t = ProbarCuenta(c, ctx_.casos, ctx_.controles, ctx_.correccion);
        if (ctx_.intermedios) {
            ImprimeResultadosIntermedios<K>(X, G, t, s, 0, ctx_.ficheros);
            if (registro) registro->push_back({G, t, false});
        }
        return Clasificar(t.Z2, ctx_.umbralZ2);
    }

    int FuzzyDesde(const Variables<K>& X, std::int32_t s) {
        if (memo_.Conocido(s)) {
            if (ctx_.intermedios)
                RepetirSucesos<K>(memo_, s, [&](const Grupos<K>& G, const ConteosTest& t, std::int32_t e) {
                    ImprimeResultadosIntermedios<K>(X, G, t, e, 0, ctx_.ficheros);
                });
            return 0;
        }
        std::vector<Suceso>* registro = nullptr;
        if (ctx_.intermedios && static_cast<std::size_t>(s) < memo_.sucesos.size()) {
            registro = &memo_.sucesos[static_cast<std::size_t>(s)];
            registro->clear();
        }
        int escrito = 0;
        Grupos<K> G;
        G.fill(1);
        do {
            if (estado_.mvarControldeImpresionFuzzy != 0) break;
            const Veredicto v = Probar(X, G, s, registro);
            if (v == Veredicto::Pasa && s < ctx_.numEstudios) {
                if (registro) registro->push_back({G, ConteosTest{}, true});
                escrito |= FuzzyDesde(X, s + 1);
            } else if (v == Veredicto::Pasa && s == ctx_.numEstudios) {
                if (ctx_.filtro) {
                    estado_.intImpresionFuzzy = 0;
                    AplicarFiltroRuido<K>(ctx_, estado_, X, G, 1);
                }
                GuardaDatosFuzzyLogic<K>(X, kDestinoResultados, ctx_.ficheros);
                estado_.mvarControldeImpresionFuzzy = 1;
                escrito = 1;
            } else if (UltimoGrupo<K>(G) && v == Veredicto::Falla) {
                estado_.mvarControldeImpresionFuzzy = 1;
            }
        } while (SiguienteGrupo<K>(G));
        if (estado_.mvarControldeImpresionFuzzy == 0 && static_cast<std::size_t>(s) < memo_.conocido.size())
            memo_.conocido[static_cast<std::size_t>(s)] = 1;
        return escrito;
    }

    const ContextoEvaluacion& ctx_;
    EstadoTrabajador& estado_;
    Contador& cont_;
    CriterioZ* criterio_;
    MemoriaFuzzy<K>& memo_;
};

// The Z-test criterion of the worker for the evaluation's totals, correction
// and threshold, made on first use.
CriterioZ& CriterioDe(const ContextoEvaluacion& ctx, EstadoTrabajador& estado);

}  // namespace trvx
