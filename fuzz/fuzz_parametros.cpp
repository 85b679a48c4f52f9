// The run parameters file DatosEntrada.txt, read from the working directory
// as the batch run reads it. A parsed record must survive its own echo.
#include <unistd.h>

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
        fuzz::Exigir(!EcoParametros(p).empty(), "empty echo");
        const Configuracion c = ConfiguracionDe(p);
        fuzz::Exigir(c.strRutaEntrada == p.strRutaEntrada && c.strRutaSalida == p.strRutaSalida,
                     "settings differ from the record");
    });
    return 0;
}
