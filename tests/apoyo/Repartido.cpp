/*
 * Builds run directories for each kind of analysis and starts programs in the background with fork
 * and exec, so that a test can watch and signal them while they work. ProcesoLanzado owns one
 * child: Esperar and Terminado both collect its end through waitpid and share the stored status,
 * and the destructor kills and collects a child nobody waited for. Workers are found by reading
 * /proc, which ties this code to Linux. To see workers that outlive their driver, call
 * HacerseRecolector before the driver ends and HuerfanosVivos after it.
 */
#include "Repartido.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace trvx::apoyo {

const std::vector<CasoRun>& CasosRun() {
    // Values follow the fields of CasoRun: nombre, orden, tipo, origen, simultaneo. The list is
    // built on the first call and lives until the program ends, so callers may keep references to
    // it.
    static const std::vector<CasoRun> casos = {
        {"pairs", 1, 0, 0, 0},       {"triples", 2, 1, 0, 0},   {"conditional", 1, 0, 1, 0},
        {"simultaneous", 1, 0, 1, 1}, {"chisquare", 1, 3, 0, 0}, {"models", 1, 4, 0, 0},
        {"posthoc", 1, 0, 2, 0},
    };
    return casos;
}

// dir must already exist, because the post-hoc list is written there before any directory is
// created. The returned paths have no final slash; TextoDatosEntrada adds it only in the file.
Parametros PrepararRun(const std::string& dir, const CasoRun& caso, int numProcesos, int numVariables,
                       int individuos, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    Parametros p;
    p.numVariables = numVariables;
    p.orden = caso.orden;
    p.tipoProceso = caso.tipo;
    p.origen = caso.origen;
    p.simultaneo = caso.simultaneo;
    p.numEstudios = 2;
    p.nF = individuos;
    p.nC = individuos;
    p.nCF = individuos;
    p.umbralZ2 = caso.tipo >= 3 ? "1.2" : "1.0";
    p.umbralMonogenico = "1.0";
    p.intermedios = 1;
    p.filtro = 1;
    p.numProcesos = numProcesos;
    // Must equal the number of lines written to ModelosEpistatico.ini below, six.
    p.numModelos = caso.tipo == 4 ? 6 : 0;
    p.rutaEntrada = dir + "/entrada";
    p.rutaSalida = dir + "/salida";
    if (caso.origen == 2) {
        p.rutaPostHoc = dir + "/lista.txt";
        EscribirFichero(p.rutaPostHoc, "1 1 2 3\n3 2 5 1\n4 3 9 2\n");
    }
    std::vector<Matriz> F, C, CF;
    for (int s = 0; s < p.numEstudios; ++s) {
        // All matrices come from one generator, so changing the order or number of these draws
        // changes the data that a given semilla produces.
        F.push_back(MatrizAleatoria(azar, numVariables, individuos, 0.05, 0.02));
        C.push_back(MatrizAleatoria(azar, numVariables, individuos, 0.05, 0.02));
        CF.push_back(MatrizAleatoria(azar, numVariables, individuos, 0.05, 0.02));
    }
    EscribirEstudios(p.rutaEntrada, F, C, CF);
    CrearSubdirectoriosSalida(p.rutaSalida);
    EscribirFichero(dir + "/DatosEntrada.txt", TextoDatosEntrada(p));
    if (caso.tipo == 4)
        EscribirFichero(dir + "/ModelosEpistatico.ini",
                        "100000000\n000011011\n111000000\n010101010\n000000111\n110110000\n");
    return p;
}

ProcesoLanzado::ProcesoLanzado(const std::string& dir, const std::vector<std::string>& argv,
                               const std::function<bool()>& preparar) {
    std::vector<char*> a;
    // The pointers borrow the strings of argv, which stay alive until execv; the list is built
    // before the fork and must end in a null pointer.
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // From here on the child leaves only through execv or _exit, which skips the exit handlers
        // and stdio buffers copied from the parent.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int nulo = ::open("/dev/null", O_RDONLY);
        const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // preparar comes last in the chain, so it runs only once the redirections are in place and
        // anything it prints lands in .stdout or .stderr.
        if (nulo < 0 || out < 0 || err < 0 || ::dup2(nulo, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            (preparar && !preparar()))
            ::_exit(126);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
}

ProcesoLanzado::~ProcesoLanzado() {
    // Once the child has been waited for, its pid may belong to another process, so it must not be
    // signalled.
    if (!esperado_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

namespace {

// The parent of process p, or 0 when p is gone (reaped).
pid_t PadreDe(pid_t p) {
    std::ifstream f("/proc/" + std::to_string(p) + "/stat");
    std::string linea;
    if (!std::getline(f, linea)) return 0;
    // "pid (comm) state ppid ...": the command may hold spaces and
    // parentheses, so the fields are read after the last ')'.
    const std::size_t cierre = linea.rfind(')');
    if (cierre == std::string::npos) return 0;
    std::istringstream campos(linea.substr(cierre + 1));
    char estado = 0;
    pid_t padre = 0;
    // For "45 (a b) S 12 ..." this reads 'S' and then 12, the parent.
    campos >> estado >> padre;
    return padre;
}

}  // namespace

std::vector<pid_t> HijosDe(pid_t pid) {
    // The kernel's children list is not a consistent snapshot while
    // children end: a child just reaped may still be listed beside the one
    // started after it. Each listed pid is therefore checked afterwards.
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> r;
    for (pid_t p; f >> p;)
        if (PadreDe(p) == pid) r.push_back(p);
    return r;
}

std::vector<pid_t> ProcesoLanzado::Hijos() const { return HijosDe(pid_); }

// Signals the program alone, not its workers.
void ProcesoLanzado::Senal(int senal) const { ::kill(pid_, senal); }

int ProcesoLanzado::Esperar() {
    // waitpid can collect a child only once, so later calls return the stored status.
    if (!esperado_) {
        int estado = 0;
        if (::waitpid(pid_, &estado, 0) != pid_) throw std::runtime_error("waitpid failed");
        esperado_ = true;
        estado_ = EstadoFinal(estado);
    }
    return estado_;
}

bool ProcesoLanzado::Terminado() {
    if (esperado_) return true;
    int estado = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    if (::waitpid(pid_, &estado, WNOHANG) != pid_) return false;
    esperado_ = true;
    estado_ = EstadoFinal(estado);
    return true;
}

bool EsperarTrabajadores(const ProcesoLanzado& run, std::size_t n) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 5 ms; n = 0 succeeds at once.
    while (run.Hijos().size() < n && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return run.Hijos().size() >= n;
}

// Orphaned descendants are then reparented to this process instead of init, so they show up in
// HijosDe(getpid()).
void HacerseRecolector() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<pid_t> HuerfanosVivos(double segundos) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    for (;;) {
        // Ended children keep their /proc entry until collected and would be counted as alive.
        // This collects any child of the process, so call Esperar on each ProcesoLanzado first, or
        // its own waitpid will fail.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        const std::vector<pid_t> r = HijosDe(::getpid());
        // An empty list means every child has ended; with segundos = 0 the first look is returned
        // as it is.
        if (r.empty() || std::chrono::steady_clock::now() >= fin) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace trvx::apoyo
