#include "informe/OrdenInforme.h"

#include "control/ErrorFatal.h"

namespace trvx {

int OrdenInforme(const std::vector<std::string>&) {
    throw ErrorFatal("", "trvx report: not available in this build yet");
}

}  // namespace trvx
