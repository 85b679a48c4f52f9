// The checkpoint file of a run, opened for a fixed fingerprint. A file that
// opens must take a new record and give it back when opened again, with
// every worker it held before.
// Readers: src/reparto/PuntoControl.cpp
#include <algorithm>

#include "ApoyoFuzz.h"
#include "reparto/PuntoControl.h"

using namespace trvx;

namespace {

const std::string kHuella =
    "parameters 120 1a2b3c4d5e6f7a8b DatosEntrada.txt\n"
    "study 64 1700000000000000000 entrada/F1.txt\n"
    "study 64 1700000000000000000 entrada/C1.txt\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("checkpoint");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        const PuntoControl pc = PuntoControl::Abrir(ruta, kHuella);
        for (const std::int32_t k : pc.Hechos()) fuzz::Exigir(k >= 1, "a worker below 1 recorded");
        const std::int32_t nuevo = pc.Hechos().empty() ? 1 : std::min(*pc.Hechos().rbegin(), 1 << 20) + 1;
        if (pc.Hecho(nuevo)) return;
        pc.Registrar(nuevo);
        const PuntoControl otra = PuntoControl::Abrir(ruta, kHuella);
        fuzz::Exigir(otra.Hecho(nuevo), "a record just written is not read back");
        fuzz::Exigir(std::includes(otra.Hechos().begin(), otra.Hechos().end(), pc.Hechos().begin(), pc.Hechos().end()),
                     "a record lost by appending another");
    });
    return 0;
}
