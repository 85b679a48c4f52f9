/*
 * Tests a combination that has already passed between cases and controls once more, now between
 * controls and filter controls. Reaching the threshold here sends the combination to the filter
 * error file, and staying below it leads on to later studies and finally to the filter OK file.
 * The hard kind follows one group through the studies, while the fuzzy kind walks all groups
 * recursively and stops through the flags in EstadoTrabajador. The caller clears intImpresionFuzzy
 * before each run.
 */
#include "escaneo/FiltroRuido.h"

#include "escaneo/Evaluador.h"

namespace trvx {

namespace {

template <int K>
class Filtro {
public:
    // Controls take the place of cases and filter controls that of controls; Probar must pass the
    // totals in this same order. X is held by reference and must outlive the filter.
    Filtro(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, const Variables<K>& X)
        : ctx_(ctx), estado_(estado), X_(X), cont_(ctx.tablas->pC, ctx.tablas->pCF, X) {}

    void Hard(const Grupos<K>& G, std::int32_t s) {
        const ConteosTest t = Probar(G, s, nullptr);
        // Failing moves on to the next study, the reverse of Evaluador::Hard. With 3 studies, a Z2
        // that reaches the threshold in study 2 is written as an error at once and study 3 is not
        // tested.
        if (ctx_.umbralZ2 > t.Z2 && s < ctx_.numEstudios) return Hard(G, s + 1);
        // A NaN Z2 satisfies neither comparison, so it lands in the OK file from whichever study
        // produced it.
        if (t.Z2 >= ctx_.umbralZ2)
            GuardaDatosHard<K>(X_, G, kDestinoFiltroError, ctx_.ficheros);
        else
            GuardaDatosHard<K>(X_, G, kDestinoFiltroOK, ctx_.ficheros);
    }

    void Fuzzy(std::int32_t s) {
        memo_.Reiniciar(ctx_.numEstudios);
        FuzzyDesde(s);
    }

private:
    using Suceso = typename MemoriaFuzzy<K>::Suceso;

    ConteosTest Probar(const Grupos<K>& G, std::int32_t s, std::vector<Suceso>* registro) {
        const Cuenta c = cont_.Contar(s, G);
        const ConteosTest t = ProbarCuenta(c, ctx_.controles, ctx_.controlesFiltro, ctx_.correccion);
        if (ctx_.intermedios) {
            ImprimeResultadosIntermedios<K>(X_, G, t, s, 1, ctx_.ficheros);
            if (registro) registro->push_back({G, t, false});
        }
        return t;
    }

    // A fuzzy filter run of study s that ends with the stop flag clear wrote
    // only intermediate records: it is replayed when reached again.
    void FuzzyDesde(std::int32_t s) {
        if (memo_.Conocido(s)) {
            if (ctx_.intermedios)
                RepetirSucesos<K>(memo_, s, [&](const Grupos<K>& G, const ConteosTest& t, std::int32_t e) {
                    ImprimeResultadosIntermedios<K>(X_, G, t, e, 1, ctx_.ficheros);
                });
            return;
        }
        std::vector<Suceso>* registro = nullptr;
        if (ctx_.intermedios && static_cast<std::size_t>(s) < memo_.sucesos.size()) {
            registro = &memo_.sucesos[static_cast<std::size_t>(s)];
            registro->clear();
        }
        estado_.mvarControldeImpresionFuzzy = 0;
        Grupos<K> G;
        G.fill(1);
        do {
            if (estado_.mvarControldeImpresionFuzzy != 0) break;
            const ConteosTest t = Probar(G, s, registro);
            if (ctx_.umbralZ2 > t.Z2 && s < ctx_.numEstudios) {
                // The marker follows this group's own record and precedes the recursion, so a
                // replay writes the next study's records at the same point.
                if (registro) registro->push_back({G, ConteosTest{}, true});
                // The next study starts again from its first group. If it reaches a verdict, the
                // stop flag it leaves set also ends this loop at the check on top.
                FuzzyDesde(s + 1);
            } else if (t.Z2 >= ctx_.umbralZ2) {
                GuardaDatosFuzzyLogic<K>(X_, kDestinoFiltroError, ctx_.ficheros);
                estado_.mvarControldeImpresionFuzzy = 1;
                estado_.intImpresionFuzzy = 1;
            } else if (UltimoGrupo<K>(G) && ctx_.umbralZ2 > t.Z2 && estado_.intImpresionFuzzy == 0) {
                // Written only from the last group of the last study. With K = 1 and 2 studies, if
                // group 1 fails in study 1 and groups 1 to 3 fail in study 2, the OK is written
                // there and groups 2 and 3 of study 1 are never tested. If group 3 of study 2
                // gives NaN instead, no branch applies and study 1 goes on with group 2.
                GuardaDatosFuzzyLogic<K>(X_, kDestinoFiltroOK, ctx_.ficheros);
                estado_.mvarControldeImpresionFuzzy = 1;
                estado_.intImpresionFuzzy = 1;
            }
        } while (SiguienteGrupo<K>(G));
        // A study that ended in a verdict is not remembered, because a replay repeats intermediate
        // records but not a verdict.
        if (estado_.mvarControldeImpresionFuzzy == 0 && static_cast<std::size_t>(s) < memo_.conocido.size())
            memo_.conocido[static_cast<std::size_t>(s)] = 1;
    }

    const ContextoEvaluacion& ctx_;
    EstadoTrabajador& estado_;
    const Variables<K>& X_;
    ContadorDirecto<K> cont_;
    // Separate from the memory of the calling Evaluador, whose records come from a different pair
    // of tables.
    MemoriaFuzzy<K> memo_;
};

}  // namespace

template <int K>
void AplicarFiltroRuido(const ContextoEvaluacion& ctx, EstadoTrabajador& estado, const Variables<K>& X,
                        const Grupos<K>& G, std::int32_t estudio) {
    Filtro<K> filtro(ctx, estado, X);
    if (ctx.tipo == 0)
        filtro.Hard(G, estudio);
    else
        filtro.Fuzzy(estudio);
}

template void AplicarFiltroRuido<1>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<1>&,
                                    const Grupos<1>&, std::int32_t);
template void AplicarFiltroRuido<2>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<2>&,
                                    const Grupos<2>&, std::int32_t);
template void AplicarFiltroRuido<3>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<3>&,
                                    const Grupos<3>&, std::int32_t);
template void AplicarFiltroRuido<4>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<4>&,
                                    const Grupos<4>&, std::int32_t);
template void AplicarFiltroRuido<5>(const ContextoEvaluacion&, EstadoTrabajador&, const Variables<5>&,
                                    const Grupos<5>&, std::int32_t);

}  // namespace trvx
