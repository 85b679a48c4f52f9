#include "escaneo/Barrido.h"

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
          eval_(ctx, estado, cont_, criterio_, memo_) {}

    void Ejecutar(RangoTrabajador rango, ContadorProgreso& progreso) {
        for (std::int32_t v = rango.ini; v <= rango.fin; ++v) {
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
