/*
 * Prints the fixed message, flushes it so that it precedes the detail, and skips an empty detail.
 */
#include "control/ErrorFatal.h"

#include <cstdio>

namespace trvx {

void InformarErrorFatal(const ErrorFatal& e) {
    std::fputs(e.mensaje().c_str(), stdout);
    std::fflush(stdout);
    if (e.detalle()[0] != '\0') std::fprintf(stderr, "trvx: %s\n", e.detalle());
}

}  // namespace trvx
