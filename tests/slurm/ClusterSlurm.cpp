/*
 * Runs a private one-node Slurm as child processes and drives it through the command-line clients.
 * The constructor writes key and configuration into a temporary directory, starts munged, waits
 * for its socket, then starts slurmctld and slurmd and waits until the node is idle. The first
 * failure on that path leaves its reason in motivo_, and Listo() is true only while that is empty.
 * Client commands go through Orden, which points them at this cluster's slurm.conf; submitting,
 * reading states and waiting are built on it. Detener, called by the destructor, ends the jobs
 * first and the daemons after them.
 */
#include "ClusterSlurm.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace trvx::apoyo {

namespace {

// A TCP port of the loopback that nothing listens on now.
int PuertoLibre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    // sin_port stays 0, so bind lets the kernel pick a free port and getsockname reads back which
    // one; -1 is returned when any call fails.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    int puerto = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
        puerto = ntohs(a.sin_port);
    ::close(s);
    return puerto;
}

// The first program of `programas` not found in PATH; "" when all are.
std::string Falta(const std::vector<std::string>& programas) {
    for (const std::string& p : programas)
        if (std::system(("command -v " + p + " >/dev/null 2>&1").c_str()) != 0) return p;
    return "";
}

std::string Anfitrion() {
    char b[256] = {};
    ::gethostname(b, sizeof b - 1);
    std::string n = b;
    // Slurm knows a node by its short host name, so the domain is cut off: nodo.dominio gives
    // nodo. Without a dot find returns npos and the whole name stays.
    return n.substr(0, n.find('.'));
}

// The last lines of a log, for the reason a daemon did not start.
std::string Cola(const std::string& ruta) {
    std::ifstream f(ruta);
    std::vector<std::string> l;
    for (std::string x; std::getline(f, x);) l.push_back(x);
    std::string r;
    // With 7 lines read this starts at index 2 and gives five; a log that does not exist gives "".
    for (std::size_t i = l.size() > 5 ? l.size() - 5 : 0; i < l.size(); ++i) r += "\n  " + l[i];
    return r;
}

std::string Configuracion(const std::string& d, int cpus) {
    // Without accounting, job states exist only in slurmctld's memory: MinJobAge=600 keeps a
    // finished job there for ten minutes, so Estados and EsperarFin must ask within that time.
    // CR_CPU lets several jobs share the node, up to `cpus` processors.
    const std::string nodo = Anfitrion();
    std::ostringstream c;
    c << "ClusterName=trvxprueba\nSlurmctldHost=" << nodo << "(127.0.0.1)\n"
      << "SlurmctldPort=" << PuertoLibre() << "\nSlurmdPort=" << PuertoLibre() << "\n"
      << "SlurmUser=" << (::getuid() == 0 ? "root" : std::string(::getenv("USER") ? ::getenv("USER") : "root"))
      << "\nAuthType=auth/munge\nAuthInfo=socket=" << d << "/munge/socket\nCredType=cred/munge\n"
      << "StateSaveLocation=" << d << "/state\nSlurmdSpoolDir=" << d << "/spool\n"
      << "SlurmctldPidFile=" << d << "/slurmctld.pid\nSlurmdPidFile=" << d << "/slurmd.pid\n"
      << "SlurmctldLogFile=" << d << "/log/slurmctld.log\nSlurmdLogFile=" << d << "/log/slurmd.log\n"
      << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\nSelectType=select/cons_tres\n"
      << "SelectTypeParameters=CR_CPU\nSchedulerType=sched/builtin\nMpiDefault=none\nJobCompType=jobcomp/none\n"
      << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
      << "ReturnToService=2\nInactiveLimit=0\nKillWait=5\nMinJobAge=600\nMailProg=/bin/true\n"
      << "PlugStackConfig=" << d << "/plugstack.conf\n"
      << "NodeName=" << nodo << " NodeAddr=127.0.0.1 CPUs=" << cpus << " State=UNKNOWN\n"
      << "PartitionName=prueba Nodes=" << nodo << " Default=YES MaxTime=INFINITE State=UP\n";
    return c.str();
}

}  // namespace

ClusterSlurm::ClusterSlurm(int cpus) {
    if (const std::string p = Falta({"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "scontrol"});
        !p.empty()) {
        motivo_ = p + " is not installed (.ci/dependencias installs slurm-wlm and munge)";
        return;
    }
    const std::string d = dir_.Ruta();
    for (const char* s : {"munge", "state", "spool", "log"}) CrearDirectorio(d + "/" + s);
    ::chmod((d + "/munge").c_str(), 0700);
    // A fresh random key for each cluster, so that its credentials mean nothing to another munged
    // on the machine.
    std::string clave(1024, '\0');
    std::random_device azar;
    for (char& c : clave) c = static_cast<char>(azar());
    EscribirFichero(d + "/munge/key", clave);
    ::chmod((d + "/munge/key").c_str(), 0400);
    EscribirFichero(d + "/plugstack.conf", "");
    EscribirFichero(d + "/slurm.conf", Configuracion(d, cpus));
    // -F here and -D below keep the daemons in the foreground: the forked pid is then the daemon
    // itself, which Esperar and Detener wait for. The munge socket must exist before the Slurm
    // daemons start, as they authenticate through it.
    if (!Arrancar("munged", {"munged", "-F", "-f", "--key-file=" + d + "/munge/key", "--socket=" + d + "/munge/socket",
                             "--pid-file=" + d + "/munge/pid", "--log-file=" + d + "/log/munged.log",
                             "--seed-file=" + d + "/munge/seed"}) ||
        !Esperar("munged", 10, [&] { return Existe(d + "/munge/socket"); }))
        return;
    if (!Arrancar("slurmctld", {"slurmctld", "-D", "-f", d + "/slurm.conf"}) ||
        !Arrancar("slurmd", {"slurmd", "-D", "-f", d + "/slurm.conf"}))
        return;
    // sinfo is answered by slurmctld, and the node is declared UNKNOWN until slurmd registers, so
    // one "idle" covers both daemons. The result can be dropped because a failed wait has already
    // filled motivo_.
    Esperar("slurmctld and slurmd", 40, [&] {
        const Ejecucion e = Orden(d, "sinfo -h -o %T");
        return e.estado == 0 && e.salidaEstandar.rfind("idle", 0) == 0;
    });
}

ClusterSlurm::~ClusterSlurm() { Detener(); }

// Shell assignments to put before a command, hence the space at the end. $PATH stays in double
// quotes so that the shell expands it after `ruta`.
std::string ClusterSlurm::Entorno(const std::string& ruta) const {
    std::string e = "SLURM_CONF='" + dir_.Ruta() + "/slurm.conf' ";
    if (!ruta.empty()) e += "PATH='" + ruta + "':\"$PATH\" ";
    return e;
}

// True means only that the fork worked. A program that cannot be executed ends its child with 127,
// which Esperar then finds and reports.
bool ClusterSlurm::Arrancar(const std::string& nombre, const std::vector<std::string>& argv) {
    const std::string conf = "SLURM_CONF=" + dir_.Ruta() + "/slurm.conf";
    const std::string salida = dir_.Ruta() + "/log/" + nombre + ".out";
    const pid_t pid = ::fork();
    if (pid < 0) {
        motivo_ = "cannot start " + nombre;
        return false;
    }
    if (pid == 0) {
        // A process group of its own, so that stopping it reaches whatever
        // it forked; dies with the test.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::FILE* f = std::freopen(salida.c_str(), "w", stdout);
        // _exit, not exit, so that the child neither runs the test program's exit handlers nor
        // flushes its copied buffers.
        if (!f || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(126);
        ::putenv(const_cast<char*>(conf.c_str()));
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execvp(a[0], a.data());
        ::_exit(127);
    }
    // The order kept here is the order of starting, which Detener walks backwards.
    demonios_.push_back({nombre, pid});
    return true;
}

bool ClusterSlurm::Esperar(const std::string& que, double segundos, const std::function<bool()>& listo) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (std::chrono::steady_clock::now() < fin) {
        if (listo()) return true;
        // Every daemon started so far is looked at, not just the one awaited, so a munged that
        // dies while slurmctld starts ends the wait at once. waitpid gives 0 while the child runs.
        for (const Demonio& dm : demonios_)
            if (::waitpid(dm.pid, nullptr, WNOHANG) == dm.pid) {
                motivo_ = dm.nombre + " ended at its start:" + Cola(dir_.Ruta() + "/log/" + dm.nombre + ".out") +
                          Cola(dir_.Ruta() + "/log/" + dm.nombre + ".log");
                return false;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    motivo_ = que + " not ready after " + std::to_string(static_cast<int>(segundos)) + " s:" +
              Cola(dir_.Ruta() + "/log/slurmctld.log") + Cola(dir_.Ruta() + "/log/slurmd.log");
    return false;
}

void ClusterSlurm::Detener() {
    // Clients get an answer only from a cluster that started whole; otherwise the jobs' part is
    // skipped.
    if (demonios_.size() == 3 && Listo()) {
        // Every job of the cluster ends before its daemons do.
        Orden(dir_.Ruta(), "scancel --full --signal=KILL --partition=prueba");
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < fin &&
               !Orden(dir_.Ruta(), "squeue -h -o %i").salidaEstandar.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Last started, first stopped, so munged outlasts the two that authenticate through it. The
    // negative pid reaches the whole group made in Arrancar. After ten seconds at most SIGKILL
    // follows, also for children left in the group by a leader that has ended.
    for (auto it = demonios_.rbegin(); it != demonios_.rend(); ++it) {
        ::kill(-it->pid, SIGTERM);
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(it->pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < fin)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(-it->pid, SIGKILL);
        ::waitpid(it->pid, nullptr, 0);
    }
    demonios_.clear();
}

Ejecucion ClusterSlurm::Orden(const std::string& dir, const std::string& linea, const std::string& ruta) const {
    // The assignments come before timeout, which hands them on to the client; a client that gets
    // no answer is ended after 60 s.
    return EjecutarEn(dir, Entorno(ruta) + "timeout 60 " + linea);
}

std::string ClusterSlurm::Enviar(const std::string& dir, const std::string& linea, const std::string& ruta) const {
    const Ejecucion e = Orden(dir, "sbatch --parsable " + linea, ruta);
    EXPECT_EQ(e.estado, 0) << linea << "\n" << e.errorEstandar;
    // --parsable prints the id, followed by ";" and the cluster's name when there is one:
    // "12;prueba" gives "12".
    std::string id = e.salidaEstandar.substr(0, e.salidaEstandar.find_first_of(";\n"));
    return e.estado == 0 ? id : "";
}

std::vector<std::pair<std::string, std::string>> ClusterSlurm::Estados(const std::string& trabajo) const {
    std::vector<std::pair<std::string, std::string>> r;
    std::istringstream s(Orden(dir_.Ruta(), "scontrol -o show job " + trabajo).salidaEstandar);
    for (std::string l; std::getline(s, l);) {
        // The leading space keeps "JobId" from matching inside "ArrayJobId"; the 2 skips that
        // space and the "=". A field that ends the line runs to its end.
        auto Campo = [&](const std::string& n) {
            const auto p = l.find(" " + n + "=");
            if (p == std::string::npos) return std::string();
            const auto i = p + n.size() + 2;
            return l.substr(i, l.find(' ', i) - i);
        };
        const std::string tarea = Campo("ArrayTaskId");
        const std::string id = tarea.empty() ? Campo("JobId") : Campo("ArrayJobId") + "_" + tarea;
        // JobId opens the line, with no space before it, so Campo does not find it and the id is
        // cut out after the 6 characters of "JobId=": "JobId=7 JobName=x" gives "7". An array task
        // has its id from the two array fields, as "7_3".
        r.push_back({id.empty() ? l.substr(6, l.find(' ') - 6) : id, Campo("JobState")});
    }
    return r;
}

bool ClusterSlurm::EsperarFin(const std::string& trabajo, double segundos) const {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    for (;;) {
        // Any other state counts as ended, whatever the outcome, and so does a job scontrol no
        // longer lists; callers check the states themselves. A job waiting for its dependency is
        // PENDING and keeps the wait going.
        bool vivo = false;
        for (const auto& [id, estado] : Estados(trabajo))
            if (estado == "PENDING" || estado == "RUNNING" || estado == "CONFIGURING" || estado == "COMPLETING")
                vivo = true;
        if (!vivo) return true;
        if (std::chrono::steady_clock::now() >= fin) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

}  // namespace trvx::apoyo
