#pragma once
// Whitespace-separated text tables (the .bim, .fam, phenotype, cluster and
// list files): one row per non-blank line, fields split on blanks and tabs,
// a trailing carriage return dropped. Every error names the file and line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/LectorLineas.h"

namespace trvx {

// Throws ErrorFatal when `ruta` cannot be read as a file: missing, a
// directory ("is a directory"), anything but a regular file ("is not a
// regular file": a named pipe would make the import wait for a writer, a
// device may never end), or not openable. `que` says what the file is for
// ("genotype file", "cluster file", ...).
void ComprobarFichero(const std::string& ruta, const std::string& que);

class LectorColumnas {
public:
    LectorColumnas(const std::string& ruta, const std::string& que);
    // Next non-blank line split into fields; false at the end of the file.
    // The fields are valid until the next call.
    bool Siguiente(std::vector<std::string_view>& campos);
    std::int64_t Linea() const { return linea_; }
    const std::string& Ruta() const { return ruta_; }
    // Throws ErrorFatal "<file> line <n>: <texto>".
    [[noreturn]] void Fallar(const std::string& texto) const;
    // Fails unless the current row has at least `n` fields.
    void ExigirColumnas(const std::vector<std::string_view>& campos, std::size_t n) const;
    // The rows kept so far (`bytes` of them) left no memory for the current
    // one: throws ErrorFatal "not enough memory for the rows of <file> up to
    // line <n>, <bytes> bytes".
    [[noreturn]] void FaltaMemoriaFilas(std::uint64_t bytes) const;

private:
    std::string ruta_;
    std::string que_;
    LectorLineas lector_;
    std::int64_t linea_ = 0;
};

}  // namespace trvx
