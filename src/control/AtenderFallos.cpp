/*
 * Runs the command and maps its outcome, returned or thrown, to an exit status.
 */
#include "control/AtenderFallos.h"

#include <cstdio>
#include <exception>
#include <new>

#include "control/ErrorFatal.h"
#include "control/LineaOrdenes.h"
#include "control/Memoria.h"

namespace trvx {

int AtenderFallos(const std::function<int()>& orden) {
    int estado = 0;
    try {
        estado = orden();
    } catch (const ErrorUso& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "trvx: %s\n%s", e.what(), e.uso().c_str());
        return 2;
    } catch (const ErrorFatal& e) {
        // ErrorFatal derives from std::exception, so its handler must precede the general one or
        // the fixed message would be lost.
        InformarErrorFatal(e);
        return 1;
    } catch (const std::bad_alloc& e) {
        InformarFaltaMemoria(e);
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "trvx: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    // Checked after the flush, since a full disk may show up only when buffered text is written.
    return std::ferror(stdout) ? 1 : estado;
}

}  // namespace trvx
