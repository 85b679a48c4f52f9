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

// The rows past the first that a reader wants as well: Quiere sees every row
// (the first ones too, to tick off what it finds there) and says whether to
// keep it; the reading ends once Completo says nothing more is wanted.
class FilasBuscadas {
public:
    virtual ~FilasBuscadas() = default;
    virtual bool Quiere(const std::vector<std::string>& columnas, const std::vector<std::string>& fila) = 0;
    virtual bool Completo() const = 0;
};

// Reads `ruta` up to its first `maxFilas` rows, then the rows `buscadas`
// asks for, after them in the file's order. Throws ErrorFatal naming the
// file when it cannot be read.
TablaTexto LeerTablaTexto(const std::string& ruta, std::size_t maxFilas, FilasBuscadas* buscadas = nullptr);

// From an import's log, the lines that tell who and what was kept and left
// out: the individuals, the studies with their sizes, the filter controls
// and the variants, each with the lines indented below it. Empty when
// `ruta` is absent.
std::vector<std::string> LeerExclusionesImportacion(const std::string& ruta);

}  // namespace trvx
