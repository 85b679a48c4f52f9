#pragma once
// A report table read back as text: its "# " lines, its header and its
// first rows, split at the tabs. The page of a report is drawn from the
// files the report has just written, so it shows exactly their columns and
// figures; only the rows it shows are held, never the whole table.
#include <cstddef>
#include <string>
#include <vector>

namespace trvx {

struct TablaTexto {
    std::vector<std::string> comentarios;  // the "# " lines, without "# "
    std::vector<std::string> columnas;
    std::vector<std::vector<std::string>> filas;

    // Index of the column named `nombre`, or columnas.size() when there is none.
    std::size_t Columna(const std::string& nombre) const;
};

// Reads `ruta` up to its first `maxFilas` rows. Throws ErrorFatal naming
// the file when it cannot be read.
TablaTexto LeerTablaTexto(const std::string& ruta, std::size_t maxFilas);

// From an import's log, the lines that tell who and what was kept and left
// out: the individuals, the studies with their sizes, the filter controls
// and the variants, each with the lines indented below it. Empty when
// `ruta` is absent.
std::vector<std::string> LeerExclusionesImportacion(const std::string& ruta);

}  // namespace trvx
