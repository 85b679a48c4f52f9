/*
 * Splits text tables into fields, one non-blank line at a time. The line reader supplies each line
 * with its number, and Siguiente cuts it into views without copying the text. The number of the
 * latest line is kept in linea_, from which the error methods build their messages, so they refer
 * to the row last read.
 */
#include "importar/LectorColumnas.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "control/ErrorFatal.h"
#include "control/Memoria.h"

namespace trvx {

void ComprobarFichero(const std::string& ruta, const std::string& que) {
    struct stat st {};
    if (::stat(ruta.c_str(), &st) != 0)
        throw ErrorFatal("", "cannot open " + que + " " + ruta + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw ErrorFatal("", que + " " + ruta + ": is a directory");
    if (!S_ISREG(st.st_mode)) throw ErrorFatal("", que + " " + ruta + ": is not a regular file");
}

// The comma expression runs ComprobarFichero before lector_ opens the path, so a named pipe is
// refused instead of blocking the open.
LectorColumnas::LectorColumnas(const std::string& ruta, const std::string& que)
    : ruta_(ruta), que_(que), lector_((ComprobarFichero(ruta, que), ruta), LecturaAcotada(kMaxLineaTabla)) {
    if (!lector_.Abierto()) throw ErrorFatal("", "cannot open " + que + " " + ruta + ": " + lector_.Razon());
}

bool LectorColumnas::Siguiente(std::vector<std::string_view>& campos) {
    std::string_view linea;
    while (lector_.Siguiente(linea)) {
        // Updated for blank lines too, so error messages give the line number in the file and not
        // a count of rows.
        linea_ = lector_.Linea();
        linea = SinRetorno(linea);
        campos.clear();
        std::size_t i = 0;
        while (i < linea.size()) {
            while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t')) ++i;
            const std::size_t ini = i;
            while (i < linea.size() && linea[i] != ' ' && linea[i] != '\t') ++i;
            // Runs of separators count as one and blanks at the end add no field: "a  b " gives
            // "a" and "b".
            if (i > ini) campos.push_back(linea.substr(ini, i - ini));
        }
        if (!campos.empty()) return true;
    }
    return false;
}

void LectorColumnas::Fallar(const std::string& texto) const {
    throw ErrorFatal("", ruta_ + " line " + std::to_string(linea_) + ": " + texto);
}

void LectorColumnas::ExigirColumnas(const std::vector<std::string_view>& campos, std::size_t n) const {
    // Extra fields are accepted; only a shortage fails.
    if (campos.size() < n)
        Fallar(std::to_string(campos.size()) + (campos.size() == 1 ? " column" : " columns") + ", " +
               std::to_string(n) + " needed");
}

void LectorColumnas::FaltaMemoriaFilas(std::uint64_t bytes) const {
    FaltaMemoria("", "the rows of the " + que_ + " " + ruta_ + " up to line " + std::to_string(linea_), bytes);
}

}  // namespace trvx
