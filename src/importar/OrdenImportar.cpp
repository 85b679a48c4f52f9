#include "importar/OrdenImportar.h"

#include "control/ErrorFatal.h"

namespace trvx {

int OrdenImportar(const std::vector<std::string>&) {
    throw ErrorFatal("", "trvx import: not available in this build yet");
}

}  // namespace trvx
