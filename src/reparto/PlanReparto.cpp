/*
 * Runs one process's share of a fan-out and settles whether the whole run succeeded. Mios builds,
 * from the deal and the checkpoint, the filter that says which workers are ours; Ejecutar passes
 * it to EjecutarTrabajadores with callbacks that log each ending and record finished workers.
 * Success and failure texts are then joined across the parts, and after them the endings. The
 * checkpoint stays open from one fan-out to the next, while the failure text and the stop signal
 * are reset for each.
 */
#include "reparto/PlanReparto.h"

#include "reparto/Reparto.h"

namespace trvx {

std::function<bool(int)> PlanReparto::Mios(const std::vector<double>& pesos, const ParametrosEntrada& p,
                                           const Configuracion& cfg) {
    // Abrir puts its "end" line straight after this text, so the extra lines must finish with a
    // line end of their own. The text is taken once: later calls keep the checkpoint already open.
    if (opciones_.puntoControl && !puntoControl_)
        puntoControl_ = PuntoControl::Abrir(*opciones_.puntoControl, HuellaEntradas(p, cfg) + huellaExtra_);
    const auto parte = RepartirTrabajadores(pesos, coordinacion_.NumPartes());
    const std::int32_t mia = coordinacion_.Parte();
    // The filter keeps a bare pointer into this object, so it must not be called once the plan is
    // gone; the deal is copied.
    const PuntoControl* pc = puntoControl_ ? &*puntoControl_ : nullptr;
    return [parte, mia, pc](int k) {
        if (k < 1 || static_cast<std::size_t>(k) > parte.size()) return false;
        // Hecho answers from what was read at opening and Registrar does not add to it, so the
        // answer for a worker stays the same throughout the fan-out.
        return parte[static_cast<std::size_t>(k - 1)] == mia && !(pc && pc->Hecho(k));
    };
}

bool PlanReparto::Ejecutar(OpcionesTrabajadores opciones, const std::vector<double>& pesos,
                           const ParametrosEntrada& p, const Configuracion& cfg,
                           const std::function<void(int, ContadorProgreso&)>& cuerpo) {
    opciones.numTrabajadores = static_cast<int>(pesos.size());
    opciones.pesos = pesos;
    opciones.ejecutar = Mios(pesos, p, cfg);
    // The share shown is of this process's work only.
    double pesoTotal = 0, mios = 0;
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        pesoTotal += pesos[i];
        if (opciones.ejecutar(static_cast<int>(i + 1))) mios += pesos[i];
    }
    // With weights 3 and 1, only worker 2 ours and a total work of 400, this gives 400 * 1 / 4 =
    // 100. When all the weight is ours the count is left as it is, without a trip through double.
    if (pesoTotal > 0 && mios < pesoTotal)
        opciones.trabajoTotal = static_cast<std::uint64_t>(static_cast<double>(opciones.trabajoTotal) * mios / pesoTotal);
    opciones.maxSimultaneos = opciones_.maxTrabajadores;
    const auto parte = RepartirTrabajadores(pesos, coordinacion_.NumPartes());
    AnotarTanda(parte, opciones.ejecutar);
    // How each of this process's workers ended: 1 finished, 2 not.
    std::vector<std::uint64_t> fines(pesos.size(), 0);
    opciones.alRecoger = [this, &fines](int k, bool bien, const std::string& fin) {
        if (k >= 1 && static_cast<std::size_t>(k) <= fines.size()) fines[static_cast<std::size_t>(k - 1)] = bien ? 1 : 2;
        if (registro_) registro_->Anadir(fin);
    };
    senal_ = 0;
    opciones.senal = &senal_;
    // A worker keeps no hold on the record's lock: a killed driver frees it.
    if (registro_) opciones.alNacer = [r = registro_] { r->SoltarEnHijo(); };
    if (puntoControl_) {
        const PuntoControl* pc = &*puntoControl_;
        const auto dato = dato_;
        opciones.alTerminar = [pc, dato](int k) {
            if (dato)
                pc->Registrar(k, dato(k));
            else
                pc->Registrar(k);
        };
    }
    fallos_.clear();
    opciones.fallos = &fallos_;
    const bool ok = EjecutarTrabajadores(opciones, cuerpo);
    const bool todos = coordinacion_.TodosBien(ok, fallos_);
    ReunirFines(parte, fines);
    // One line for the run's message: the failures joined.
    while (!fallos_.empty() && fallos_.back() == '\n') fallos_.pop_back();
    for (std::size_t i = 0; (i = fallos_.find('\n', i)) != std::string::npos;) fallos_.replace(i, 1, "; ");
    if (!todos && fallos_.empty()) fallos_ = "a worker did not finish its work";
    return todos;
}

void PlanReparto::AnotarTanda(const std::vector<std::int32_t>& parte, const std::function<bool(int)>& mios) {
    if (!registro_) return;
    // Under MPI the principal answers for the whole run.
    const bool todas = coordinacion_.Difunde();
    const std::int32_t mia = coordinacion_.Parte();
    std::string lista;
    std::int64_t hechos = 0;
    for (std::size_t i = 0; i < parte.size(); ++i) {
        const int k = static_cast<int>(i + 1);
        if (!todas && parte[i] != mia) continue;
        // Tested before the list, so that a worker already done is counted and not named as one to
        // run.
        if (puntoControl_ && puntoControl_->Hecho(k)) {
            ++hechos;
            continue;
        }
        if (todas || mios(k)) {
            if (!lista.empty()) lista += ' ';
            lista += std::to_string(k);
        }
    }
    registro_->Anadir("workers: " + std::to_string(parte.size()) + " in all; " +
                      (todas ? "the ranks run: " : "this part runs: ") + (lista.empty() ? "none" : lista));
    if (puntoControl_) registro_->Anadir("checkpoint: " + std::to_string(hechos) + " workers already done");
}

void PlanReparto::ReunirFines(const std::vector<std::int32_t>& parte, const std::vector<std::uint64_t>& fines) {
    if (!coordinacion_.Difunde()) return;
    std::vector<std::uint64_t> todos = fines;
    // Reunir must stay first in this condition: a rank without a record still has to give its
    // endings to the others.
    if (!coordinacion_.Reunir(todos) || !registro_) return;
    for (std::size_t i = 0; i < todos.size() && i < parte.size(); ++i) {
        // Our own endings were logged as they were collected; 0 means that none was, as for a
        // worker the checkpoint already had.
        if (parte[i] == coordinacion_.Parte() || todos[i] == 0) continue;
        registro_->Anadir("worker " + std::to_string(i + 1) + (todos[i] == 1 ? " finished on " : " did not finish on ") +
                          coordinacion_.NombreDe(parte[i]));
    }
}

}  // namespace trvx
