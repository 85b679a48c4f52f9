#pragma once
// A one-machine Slurm cluster of the test's own: munge with its own key and
// socket, slurmctld and slurmd, started from a generated slurm.conf (free
// ports, its own state, spool and log directories, processes tracked by
// proctrack/linuxproc) in a temporary directory, and stopped with every job
// of it when the object goes away, whatever the test did.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"

namespace trvx::apoyo {

class ClusterSlurm {
public:
    // Starts the cluster with one node of `cpus` processors. When it cannot
    // start here, Listo() is false and Motivo() says why.
    explicit ClusterSlurm(int cpus);
    ~ClusterSlurm();
    ClusterSlurm(const ClusterSlurm&) = delete;
    ClusterSlurm& operator=(const ClusterSlurm&) = delete;

    bool Listo() const { return motivo_.empty(); }
    const std::string& Motivo() const { return motivo_; }
    const std::string& Dir() const { return dir_.Ruta(); }

    // A command line of Slurm's clients (sbatch, squeue, scancel, srun...)
    // run in `dir` against this cluster, with `ruta` put first in PATH.
    Ejecucion Orden(const std::string& dir, const std::string& linea, const std::string& ruta = "") const;
    // sbatch --parsable ...: the job id, or "" (a failure is added to the
    // test's record).
    std::string Enviar(const std::string& dir, const std::string& linea, const std::string& ruta) const;
    // The state of every task of a job (PENDING, RUNNING, COMPLETED,
    // CANCELLED, FAILED, ...), by task id ("7" or "7_3").
    std::vector<std::pair<std::string, std::string>> Estados(const std::string& trabajo) const;
    // Waits up to `segundos` until no task of the job is pending or
    // running; false when some still is.
    bool EsperarFin(const std::string& trabajo, double segundos) const;

private:
    struct Demonio {
        std::string nombre;
        pid_t pid = -1;
    };
    DirectorioTemporal dir_;
    std::string motivo_;
    std::vector<Demonio> demonios_;

    bool Arrancar(const std::string& nombre, const std::vector<std::string>& argv);
    bool Esperar(const std::string& que, double segundos, const std::function<bool()>& listo);
    void Detener();
    std::string Entorno(const std::string& ruta) const;
};

}  // namespace trvx::apoyo
