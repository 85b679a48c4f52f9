#pragma once
// The run record: a plain-text file in the output directory that says what a
// batch run is, what it read and how far it got. `trvx-run.log` belongs to a
// whole run (`trvx`, `trvx run DIR`, `trvx-mpi`), `trvx-run.part-K-of-N.log`
// to part K of N.
//
// Layout (one line each, in this order):
//   trvx run record 1
//   command: <the words of the command line>
//   version: <the program's version>
//   kernel: <the scan kernel in use>
//   host: <host name>
//   pid: <process id>
//   started: <UTC time stamp>
//   part: whole run | K of N | R ranks (trvx-mpi, written by rank 0)
//   lock: none, <why>                         only when the lock could not be taken
//   NumProcesos: <line 14>
//   inputs:
//   <fingerprint lines, as the checkpoint holds them; "posthoc ..." for the list>
//   end
//   workers: <n> in all; this part runs: <numbers> | none     one per fan-out
//   checkpoint: <n> workers already done                     with a checkpoint
//   worker <k> finished | worker <k> exited with status <s> | ...  as each ends
//   finished | stopped by SIGTERM | stopped by SIGINT | failed: <reason>
//                                                | imported, not run yet
//
// The run holds an exclusive flock on the file from its start to its end,
// through a close-on-exec descriptor: the kernel drops it when the driver
// dies, so a record with no end line whose lock is free was killed. Every
// line is one write, so a killed run leaves whole lines. The file is opened
// (O_APPEND), locked, emptied and appended to; it is never replaced while
// locked. Where the file system cannot lock, a second run empties the record
// and writes its header; the lines of both runs follow, each whole.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trvx {

// Which run a record belongs to, by its file name.
struct ParteRegistro {
    std::int32_t parte = 1;
    std::int32_t numPartes = 1;
    bool entera = true;  // trvx-run.log: a whole run
    bool operator==(const ParteRegistro&) const = default;
};

// "trvx-run.log" (entera) or "trvx-run.part-K-of-N.log".
std::string NombreRegistro(const ParteRegistro& p);
// The run of a record's file name; nullopt for any other name.
std::optional<ParteRegistro> ParteDeNombre(const std::string& nombre);

enum class FinCorrida {
    kNinguno,    // no end line: still running, or killed
    kTerminada,  // finished
    kDetenida,   // stopped by a signal
    kFallida,    // failed
    kImportada,  // imported, not run yet
};

// One fan-out of workers as the record tells it.
struct TandaRegistro {
    std::int32_t total = 0;              // workers of the fan-out in all
    std::vector<std::int32_t> propios;  // those this record answers for
    std::int64_t yaHechos = -1;          // found done in the checkpoint; -1 without one
    std::set<std::int32_t> terminados;
    std::map<std::int32_t, std::string> fallidos;  // worker -> how it ended
    // Workers of `propios` with no "finished" line.
    std::vector<std::int32_t> Pendientes() const;
};

struct RegistroLeido {
    std::map<std::string, std::string> campos;  // "command", "host", "pid", "started", "part", "lock", ...
    std::vector<std::string> huella;            // the lines between "inputs:" and "end"
    bool huellaEntera = false;                  // "end" was reached
    std::vector<TandaRegistro> tandas;
    FinCorrida fin = FinCorrida::kNinguno;
    std::string lineaFin;  // the end line as written

    // The value of a header field; empty when absent.
    std::string Campo(const std::string& nombre) const;
    // "host H, pid N, started T", what names the run in messages.
    std::string Quien() const;
};

// Reads the text of a record. A line cut short at the end of the text (a
// write under way) is not read. Throws ErrorFatal (naming `ruta`) when the
// text is not a run record of this program.
RegistroLeido InterpretarRegistro(const std::string& texto, const std::string& ruta);

// What a record's header holds besides what the run finds out itself (host,
// pid, time, lock).
struct CabeceraRegistro {
    std::string orden;    // the command line
    std::string version;  // "trvx 1.0.0"
    std::string nucleo;   // the scan kernel in use
    std::string parte;    // "whole run", "2 of 4", "4 ranks (trvx-mpi, written by rank 0)"
    std::int32_t numProcesos = 0;
    std::string huella;  // fingerprint lines, each ending with "\n"
};

// The header's text (the first line to "end", without a line end after it),
// for the process that calls it (its host, pid and the time now).
// `sinCerrojo` says why the lock could not be taken; empty when it was.
std::string TextoCabecera(const CabeceraRegistro& c, const std::string& sinCerrojo = "");

// The end line of a run directory that an import wrote and nobody ran.
inline constexpr const char* kFinImportada = "imported, not run yet";

class RegistroCorrida {
public:
    // Takes the record of run `p` in directory `dir` (ending with "/", named
    // as the parameters name it): locks it, and refuses (ErrorFatal, naming
    // the directory and the run that holds it) while another run of the same
    // record holds it, or a run of another shape (a whole run beside a part,
    // parts of another count) holds its own. Then removes the records of
    // earlier runs of another shape and empties its own. A refused run
    // writes nothing. Where the file system cannot lock (ENOSYS, ENOLCK,
    // EOPNOTSUPP) a warning says so on standard error and the run goes on
    // unguarded; the record says so too.
    static RegistroCorrida Tomar(const std::string& dir, const ParteRegistro& p);

    RegistroCorrida(RegistroCorrida&& otro) noexcept;
    RegistroCorrida& operator=(RegistroCorrida&&) = delete;
    RegistroCorrida(const RegistroCorrida&) = delete;
    ~RegistroCorrida();

    // Writes the header (the first line to "end").
    void Empezar(const CabeceraRegistro& c);
    // Appends one line (without its line end). A write that fails is told
    // once on standard error; the run goes on.
    void Anadir(const std::string& linea);
    const std::string& Ruta() const { return ruta_; }
    // In a forked child: closes the child's descriptor, so that the lock
    // (which the driver keeps) goes with the driver alone.
    void SoltarEnHijo();

private:
    RegistroCorrida() = default;
    int fd_ = -1;
    std::string ruta_;
    std::string sinCerrojo_;  // why the lock could not be taken; empty when held
    bool avisado_ = false;
};

// The records in directory `dir` as they stand: taken under the directory's
// lock, so that none is caught between its lock and its header. `enUso`: a
// live process holds its lock.
struct RegistroEnDirectorio {
    std::string nombre;
    ParteRegistro parte;
    bool enUso = false;
    std::string texto;
};
std::vector<RegistroEnDirectorio> RegistrosDe(const std::string& dir);

}  // namespace trvx
