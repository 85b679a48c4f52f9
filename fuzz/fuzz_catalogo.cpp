// The run's variables.tsv, read for the number of variables its first byte
// gives, then laid out on the genome axis as the report's picture does.
// Every variable of the run must have a description, and the axis must place
// every variable within its length, or off the map when it has no place.
// Readers: src/informe/corrida/CatalogoVariables.cpp src/informe/escritura/MapaGenoma.cpp
#include <cmath>

#include "ApoyoFuzz.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/escritura/MapaGenoma.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 1) return 0;
    const std::int32_t V = 1 + datos[0] % 64;
    const std::string ruta = fuzz::Directorio().Dentro("variables.tsv");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos) + 1, tam - 1));
    fuzz::Leer([&] {
        const CatalogoVariables catalogo(ruta, V);
        fuzz::Exigir(catalogo.ConNombres(), "a catalogue read without its variables");
        for (std::int32_t v = 1; v <= V; ++v) {
            fuzz::Exigir(catalogo.Posicion(v) >= -1, "a negative position kept");
            for (int g = 1; g <= 3; ++g) (void)catalogo.Genotipo(v, g);
        }
        const MapaGenoma mapa(catalogo, V);
        for (std::int32_t v = 1; v <= V; ++v) {
            const double x = mapa.Coordenada(v);
            // -1: a variable without chromosome or position is not on the map.
            fuzz::Exigir(x == -1 || (std::isfinite(x) && x >= 0 && x <= mapa.Longitud()),
                         "variable " + std::to_string(v) + " placed off the genome axis");
        }
    });
    return 0;
}
