#pragma once
// Support for the tests of shared runs (parts, MPI ranks, checkpoints,
// stopping): complete run directories of every analysis that has workers,
// and trvx started in the background so that a test can watch its workers
// and signal it.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace trvx::apoyo {

struct CasoRun {
    const char* nombre;
    int orden, tipo, origen, simultaneo;
};
// Pair scan (hard), triple scan (fuzzy), conditional and simultaneous
// analyses, chi-square ratio scan, epistatic-model scan: all with the noise
// filter and the intermediate records on where the analysis has them; and the
// post-hoc report of a short list.
const std::vector<CasoRun>& CasosRun();

// Writes a complete run of `caso` into dir: study files, every output
// sub-directory, DatosEntrada.txt (and ModelosEpistatico.ini for the model
// scan). Returns its parameters.
Parametros PrepararRun(const std::string& dir, const CasoRun& caso, int numProcesos, int numVariables = 14,
                       int individuos = 40, unsigned semilla = 7);

// Live child processes of a process.
std::vector<pid_t> HijosDe(pid_t pid);

// A program started in the background in a directory, standard input empty,
// standard output and standard error to .stdout and .stderr there. The
// destructor kills it if still running. `preparar`, when given, runs in the
// child just before the program starts; false from it ends the child with
// status 126, as does a failure to set up the directory or the outputs.
class ProcesoLanzado {
public:
    ProcesoLanzado(const std::string& dir, const std::vector<std::string>& argv,
                   const std::function<bool()>& preparar = {});
    ~ProcesoLanzado();
    ProcesoLanzado(const ProcesoLanzado&) = delete;
    ProcesoLanzado& operator=(const ProcesoLanzado&) = delete;
    pid_t Pid() const { return pid_; }
    // Live child processes of the program (its workers).
    std::vector<pid_t> Hijos() const;
    void Senal(int senal) const;
    // Waits for the end: exit status, or 128 + signal.
    int Esperar();
    // True once the program has ended (then Esperar returns at once).
    bool Terminado();

private:
    pid_t pid_ = -1;
    bool esperado_ = false;
    int estado_ = 0;
};

// Waits up to a minute until `run` has `n` workers alive; false when it
// never had.
bool EsperarTrabajadores(const ProcesoLanzado& run, std::size_t n);

// Makes this process the reaper of orphaned descendants (so that a test sees
// workers left behind by a driver that ended) and returns the pids of those
// still alive, waiting up to `segundos` for them to end.
void HacerseRecolector();
std::vector<pid_t> HuerfanosVivos(double segundos);

}  // namespace trvx::apoyo
