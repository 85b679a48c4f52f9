#include "control/Ayuda.h"

#include "escaneo/NucleoBloque.h"

namespace trvx {

#ifndef TRVX_VERSION
#define TRVX_VERSION "0.2.0"
#endif

std::string TextoUso() {
    return "usage: trvx                  run the analysis that DatosEntrada.txt in the working\n"
           "                             directory describes\n"
           "       trvx import ...       turn PLINK or VCF/BCF data into a run directory\n"
           "                             (trvx import --help)\n"
           "       trvx report [DIR] ... ranked, named results and a picture of a finished run\n"
           "                             (trvx report --help)\n"
           "       trvx --help           this text\n"
           "       trvx --version        version, compiler and vector kernels\n";
}

std::string TextoVersion() {
    std::string t = "trvx " TRVX_VERSION "\n";
#if defined(__clang__)
    t += "compiler: clang " __clang_version__ "\n";
#elif defined(__GNUC__)
    t += "compiler: g++ " __VERSION__ "\n";
#endif
    // Named as TRVX_NUCLEO takes them.
    t += "vector kernels on this processor: scalar (x86-64-v2)";
    for (TipoNucleo k : {TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt})
        if (NucleoDisponible(k)) t += std::string(", ") + NombreNucleo(k);
    t += "\n";
    return t;
}

}  // namespace trvx
