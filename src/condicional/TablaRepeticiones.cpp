/*
 * Keeps the ordered record list and its lookup index in step.
 */
#include "condicional/TablaRepeticiones.h"

namespace trvx {

void TablaRepeticiones::Anadir(const RegistroRepeticion& r) {
    registros_.push_back(r);
    // A repeated record lengthens the list but leaves the index unchanged.
    indice_.insert(Clave(r));
}

}  // namespace trvx
