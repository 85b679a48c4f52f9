/*
 * Formats the current local time into a buffer and prints it through the format the caller gives.
 */
#include "control/MarcaTiempo.h"

#include <cstdio>
#include <ctime>

namespace trvx {

void ImprimirFechaHora(const char* formato) {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tm);
    std::printf(formato, buf);
}

}  // namespace trvx
