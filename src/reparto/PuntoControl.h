#pragma once
// The checkpoint of a run: a text file that names the inputs of the run (its
// fingerprint) and then records every worker that finished, so that the same
// command started again runs only the workers not yet recorded.
//
// Layout:
//   trvx checkpoint 1
//   parameters <bytes> <hash> DatosEntrada.txt
//   study <bytes> <modification time, ns> <path>        one per study file
//   models <bytes> <hash> ModelosEpistatico.ini        epistatic-model scan only
//   end
//   done <worker> <check>                              one per finished worker
//   done <worker> <datum> <check>                      the same with what it found
//
// The header is written under a temporary name, synced and linked into place,
// so it is whole or absent. Each record is one write of one line (with a line
// end before and after it) to the file opened for appending, then synced; its
// check ties it to the fingerprint, so a record cut short by a crash or mixed
// with another writer's reads as nothing, and that worker simply runs again.
// Parts and ranks that share a file system can share one checkpoint file.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/ParametrosEntrada.h"

namespace trvx {

// The fingerprint lines of a run's inputs (the header lines between the first
// line and "end"): DatosEntrada.txt in the working directory by content, each
// study file the run reads by size and modification time, and the model file
// by content when the scan reads it.
//
// With a `base` directory (ending with "/"), the relative paths are looked up
// from there rather than from the working directory, and printed as they
// are: the fingerprint that a run started in `base` takes.
std::string HuellaEntradas(const ParametrosEntrada& p, const Configuracion& cfg,
                           const std::string& datosEntrada = "DatosEntrada.txt", const std::string& base = "");

// The fingerprint line of one file by its content: "<clase> <bytes> <hash>
// <ruta>", the form of the parameters and model lines; `ruta` is looked up
// from `base` as above.
std::string HuellaContenido(const std::string& ruta, const char* clase, const std::string& base = "");

// What differs between a recorded fingerprint and the current one, one line
// each, in words naming the input file; empty when they are the same.
// `fichero` names the record in those words, e.g. "the checkpoint".
std::string DiferenciaHuellas(const std::vector<std::string>& antes, const std::vector<std::string>& ahora,
                              const std::string& fichero);

class PuntoControl {
public:
    // Opens `ruta` for the run with fingerprint `huella`, creating it when it
    // does not exist. Throws ErrorFatal when the file belongs to other inputs
    // (naming what changed) or is not a checkpoint.
    static PuntoControl Abrir(const std::string& ruta, const std::string& huella);

    bool Hecho(std::int32_t k) const { return hechos_.count(k) != 0; }
    const std::set<std::int32_t>& Hechos() const { return hechos_; }
    // Records worker k as finished; throws ErrorFatal when the record cannot
    // be written and synced.
    void Registrar(std::int32_t k) const;
    // The same, with a datum of the worker's (one word: no blank, no line
    // end), read back by Dato.
    void Registrar(std::int32_t k, const std::string& dato) const;
    // The datum recorded with worker k; nullptr when none was.
    const std::string* Dato(std::int32_t k) const {
        const auto it = datos_.find(k);
        return it == datos_.end() ? nullptr : &it->second;
    }

private:
    void Anadir(const std::string& registro) const;
    std::string ruta_;
    std::uint64_t clave_ = 0;  // hash of the fingerprint, part of every record's check
    std::set<std::int32_t> hechos_;
    std::map<std::int32_t, std::string> datos_;
};

}  // namespace trvx
