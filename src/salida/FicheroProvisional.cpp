/*
 * Ties the temporary file's lifetime to the object's: the constructor opens it, and the destructor
 * removes it unless Confirmar got through both close and rename.
 */
#include "salida/FicheroProvisional.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/ErrorFatal.h"

namespace trvx {

FicheroProvisional::FicheroProvisional(std::string ruta) : ruta_(std::move(ruta)), provisional_(ruta_ + ".tmp") {
    if (!salida_.Abrir(provisional_)) throw ErrorFatal("", "cannot create " + provisional_ + ": " + salida_.Razon());
}

FicheroProvisional::~FicheroProvisional() {
    if (confirmado_) return;
    // Assigning an empty object closes the descriptor and drops the buffered bytes unwritten.
    salida_ = FicheroSalida{};
    std::remove(provisional_.c_str());
}

void FicheroProvisional::Confirmar() {
    salida_.Cerrar();
    if (std::rename(provisional_.c_str(), ruta_.c_str()) != 0)
        throw ErrorFatal("", "cannot rename " + provisional_ + " to " + ruta_ + ": " + std::strerror(errno));
    confirmado_ = true;
}

}  // namespace trvx
