// The run parameters file DatosEntrada.txt, read from the working directory
// as the batch run reads it. A record accepted holds usable counts, and its
// echo is whole (fourteen lines, whatever the values).
// Readers: src/control/ParametrosEntrada.cpp src/control/LectorLineas.cpp
#include <unistd.h>

#include <algorithm>

#include "ApoyoFuzz.h"
#include "control/ParametrosEntrada.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    if (::chdir(fuzz::Directorio().Ruta().c_str()) != 0) fuzz::Hallazgo("cannot enter the temporary directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    fuzz::Escribir("DatosEntrada.txt", std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([] {
        const ParametrosEntrada p = CargarDatosEntrada();
        fuzz::Exigir(p.NumProcesos >= 1 && p.intNumEstudios >= 1, "a record outside what the reader accepts");
        fuzz::Exigir(p.lngNumIndividuosF >= 0 && p.lngNumIndividuosC >= 0 && p.lngNumIndividuosCF >= 0,
                     "a negative count accepted");
        const std::string eco = EcoParametros(p);
        fuzz::Exigir(std::count(eco.begin(), eco.end(), '\n') == 14, "an echo that is not fourteen lines");
    });
    return 0;
}
