#pragma once
// An output file that appears under its name only when it is complete: it is
// written under a temporary name beside it and renamed at Confirmar(). A file
// given up before that (an error, an exception) is removed, and whatever
// stood under the final name before stays as it was.
#include <string>

#include "salida/FicheroSalida.h"

namespace trvx {

class FicheroProvisional {
public:
    // Opens "<ruta>.tmp"; throws ErrorFatal naming it when it cannot be opened.
    explicit FicheroProvisional(std::string ruta);
    ~FicheroProvisional();
    FicheroProvisional(const FicheroProvisional&) = delete;
    FicheroProvisional& operator=(const FicheroProvisional&) = delete;

    FicheroSalida& Salida() { return salida_; }
    // Closes (reporting write errors) and renames to the final name.
    void Confirmar();

private:
    std::string ruta_, provisional_;
    FicheroSalida salida_;
    bool confirmado_ = false;
};

}  // namespace trvx
