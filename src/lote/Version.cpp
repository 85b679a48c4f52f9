#include "lote/Version.h"

#include "control/Ayuda.h"
#include "escaneo/nucleos/NucleoBloque.h"

namespace trvx {

std::string TextoVersionPrograma() {
    // The kernels this processor runs, named as TRVX_NUCLEO takes them.
    std::string nucleos = "scalar (x86-64-v2)";
    for (TipoNucleo k : {TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt})
        if (NucleoDisponible(k)) nucleos += std::string(", ") + NombreNucleo(k);
    return TextoVersion(nucleos);
}

}  // namespace trvx
