#pragma once
// How one process takes its share of a run: the workers dealt to its part or
// rank, less those a checkpoint records as done, at most so many at once.
// This is all the drivers see of parts, ranks and checkpoints.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/OpcionesLote.h"
#include "control/ParametrosEntrada.h"
#include "control/Trabajadores.h"
#include "reparto/Coordinacion.h"
#include "reparto/PuntoControl.h"
#include "reparto/RegistroCorrida.h"

namespace trvx {

class PlanReparto {
public:
    PlanReparto(Coordinacion& coordinacion, const OpcionesLote& opciones)
        : coordinacion_(coordinacion), opciones_(opciones) {}

    // The principal part prints the run's messages and writes the run-wide
    // files.
    bool EsPrincipal() const { return coordinacion_.EsPrincipal(); }
    Coordinacion& Coordinador() const { return coordinacion_; }

    // Worker k (1..pesos.size()) belongs to this process: the deal of the
    // weights gives it to this part and no checkpoint records it as done.
    // Opens (or creates) the checkpoint for the run of p and cfg the first
    // time; throws ErrorFatal when it belongs to other inputs.
    std::function<bool(int)> Mios(const std::vector<double>& pesos, const ParametrosEntrada& p,
                                  const Configuracion& cfg);

    // Runs this process's share of a fan-out of pesos.size() workers (the
    // options' worker count is set from it) and returns true when every part
    // succeeded. After a failure, Fallos() says what failed (on the principal:
    // in every part).
    bool Ejecutar(OpcionesTrabajadores opciones, const std::vector<double>& pesos, const ParametrosEntrada& p,
                  const Configuracion& cfg, const std::function<void(int, ContadorProgreso&)>& cuerpo);
    const std::string& Fallos() const { return fallos_; }

    // Lines the analysis adds to the checkpoint's fingerprint (what else
    // makes its workers' records its own); set before the first fan-out.
    void AnadirHuella(std::string lineas) { huellaExtra_ = std::move(lineas); }
    // When given, the checkpoint record of worker k carries dato(k), called
    // in the worker's process after its body returned.
    void RegistrarDatos(std::function<std::string(int)> dato) { dato_ = std::move(dato); }
    // The run record that every fan-out tells its workers to, as they end
    // (the principal's; under MPI it tells every rank's); none by default.
    void FijarRegistro(RegistroCorrida* registro) { registro_ = registro; }
    // SIGTERM or SIGINT when one stopped the last fan-out, else 0.
    int SenalParada() const { return senal_; }

    // The checkpoint, once a fan-out opened it; nullptr without one.
    const PuntoControl* Punto() const { return puntoControl_ ? &*puntoControl_ : nullptr; }

private:
    Coordinacion& coordinacion_;
    OpcionesLote opciones_;
    std::optional<PuntoControl> puntoControl_;
    std::string fallos_;
    std::string huellaExtra_;
    std::function<std::string(int)> dato_;
    RegistroCorrida* registro_ = nullptr;
    int senal_ = 0;

    // The record's lines on the workers of a fan-out before it starts.
    void AnotarTanda(const std::vector<std::int32_t>& parte, const std::function<bool(int)>& mios);
    // Under MPI, the principal's record learns how the other ranks' workers
    // ended; every rank takes part.
    void ReunirFines(const std::vector<std::int32_t>& parte, const std::vector<std::uint64_t>& fines);
};

}  // namespace trvx
