// The study files F<k>.txt, C<k>.txt and CF<k>.txt, loaded as a driver
// loads them. The first five bytes give the run's shape (variables, cases,
// controls, filter controls, studies and the filter); the rest are the files
// in loading order, cut at separator lines. Every table loaded must hold
// what its file's characters say, individual by individual.
// Readers: src/datos/AlmacenGenotipos.cpp src/datos/TablaGenotipos.cpp src/datos/CodificarLinea.cpp
#include <algorithm>

#include "ApoyoFuzz.h"
#include "datos/AlmacenGenotipos.h"

using namespace trvx;

namespace {

// Code of one character of a study line as the tables keep it: a digit 0..3
// its value, 4..9 in no plane (4), anything else missing (0).
int CodigoDe(char c) {
    if (c >= '0' && c <= '3') return c - '0';
    if (c >= '4' && c <= '9') return 4;
    return 0;
}

void ComprobarTabla(const TablaGenotipos& t, std::string_view fichero, std::int32_t nv) {
    bool otros = false;
    std::size_t ini = 0;
    for (std::int32_t v = 1; v <= nv; ++v) {
        const std::string_view resto = ini < fichero.size() ? fichero.substr(ini) : std::string_view{};
        const std::string_view linea = resto.substr(0, resto.find('\n'));
        ini += linea.size() + 1;
        for (std::int64_t j = 1; j <= t.NumIndividuos(); ++j) {
            const std::size_t i = static_cast<std::size_t>(j - 1);
            const int esperado = i < linea.size() ? CodigoDe(linea[i]) : 0;
            otros = otros || esperado == 4;
            fuzz::Exigir(t.Codigo(v, j) == esperado, "variable " + std::to_string(v) + " individual " +
                                                         std::to_string(j) + " differs from its character");
        }
    }
    fuzz::Exigir(t.TieneOtrosCodigos() == otros, "codes 4..9 not told");
    // Padding past the last individual stays empty.
    const std::size_t bits = static_cast<std::size_t>(t.NumIndividuos() % 64);
    if (bits == 0 || t.Palabras() == 0) return;
    for (std::int32_t v = 1; v <= nv; ++v)
        for (int c = 0; c < 4; ++c)
            fuzz::Exigir((t.Plano(v, c)[t.Palabras() - 1] >> bits) == 0, "padding bits set");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 5) return 0;
    ParametrosEntrada p;
    p.lngNumVariables = 1 + datos[0] % 8;
    p.lngNumIndividuosF = datos[1] % 160;
    p.lngNumIndividuosC = datos[2] % 160;
    p.lngNumIndividuosCF = datos[3] % 160;
    p.intNumEstudios = 1 + datos[4] % 2;
    p.intFiltroRuidos = (datos[4] >> 1) & 1;
    p.NumProcesos = 1;
    const std::size_t grupos = p.intFiltroRuidos ? 3 : 2;
    const auto partes = fuzz::Partes(datos + 5, tam - 5, grupos * static_cast<std::size_t>(p.intNumEstudios));

    const fuzz::DirectorioPrivado& dir = fuzz::Directorio();
    dir.Vaciar();
    p.strRutaEntrada = dir.Ruta() + "/";
    const char* letras[3] = {"F", "C", "CF"};
    auto parte = [&](std::size_t g, std::int32_t k) { return partes[static_cast<std::size_t>(k - 1) * grupos + g]; };
    for (std::int32_t k = 1; k <= p.intNumEstudios; ++k)
        for (std::size_t g = 0; g < grupos; ++g)
            fuzz::Escribir(p.strRutaEntrada + letras[g] + std::to_string(k) + ".txt", parte(g, k));
    const Configuracion cfg = ConfiguracionDe(p);
    fuzz::Leer([&] {
        const AlmacenGenotipos a = CargarTablas(p, cfg, "fuzz", false);
        for (std::int32_t k = 1; k <= p.intNumEstudios; ++k) {
            const std::size_t s = static_cast<std::size_t>(k - 1);
            ComprobarTabla(a.pF[s], parte(0, k), p.lngNumVariables);
            ComprobarTabla(a.pC[s], parte(1, k), p.lngNumVariables);
            if (p.intFiltroRuidos) ComprobarTabla(a.pCF[s], parte(2, k), p.lngNumVariables);
        }
    });
    return 0;
}
