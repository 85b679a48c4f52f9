// The line reader under every text input. The first byte chooses the
// options; the lines given out, joined again, must be the file: each line
// whole (or its first maxRetenido characters), none longer than maxLinea
// (a longer one is refused with an error).
// Readers: src/control/LectorLineas.cpp
#include <algorithm>

#include "ApoyoFuzz.h"
#include "control/LectorLineas.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam == 0) return 0;
    OpcionesLectura o;
    o.soloRegular = (datos[0] & 1) != 0;
    if (datos[0] & 2) o.maxRetenido = static_cast<std::size_t>(datos[0] >> 4);
    if (datos[0] & 4) o.maxLinea = static_cast<std::size_t>((datos[0] >> 3) * 3);
    const std::string_view texto(reinterpret_cast<const char*>(datos) + 1, tam - 1);
    const std::string ruta = fuzz::Directorio().Dentro("lineas.txt");
    fuzz::Escribir(ruta, texto);

    // What the file holds, line by line.
    std::vector<std::string_view> esperadas;
    for (std::size_t ini = 0; ini < texto.size();) {
        const std::size_t fin = std::min(texto.find('\n', ini), texto.size());
        esperadas.push_back(texto.substr(ini, fin - ini));
        ini = fin + 1;
    }
    std::size_t leidas = 0;
    bool completa = false;
    fuzz::Leer([&] {
        LectorLineas lector(ruta, o);
        fuzz::Exigir(lector.Abierto(), "a regular file not opened: " + lector.Razon());
        std::string_view linea;
        while (lector.Siguiente(linea)) {
            fuzz::Exigir(leidas < esperadas.size(), "more lines than the file holds");
            const std::string_view e = esperadas[leidas];
            fuzz::Exigir(e.size() <= o.maxLinea, "a line longer than maxLinea given out");
            fuzz::Exigir(linea == e.substr(0, std::min(e.size(), o.maxRetenido)), "a line differs from the file");
            ++leidas;
            fuzz::Exigir(lector.Linea() == static_cast<std::int64_t>(leidas), "wrong line number");
        }
        completa = true;
    });
    if (completa)
        fuzz::Exigir(leidas == esperadas.size(), "lines lost before the end of the file");
    else  // only a line longer than maxLinea stops the reader early
        fuzz::Exigir(leidas < esperadas.size() && esperadas[leidas].size() > o.maxLinea,
                     "the reader stopped at a line it should give out");
    return 0;
}
