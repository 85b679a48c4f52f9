// The result and filter files of a finished run, read by the report's table
// of the run's analysis. The first byte chooses the analysis among the
// shapes the run parameters can give (and the noise filter); the rest holds
// the files of two workers (results, filter-confirmed, filter-rejected,
// then the same for worker 2), cut at separator lines. The study files are
// fixed. Every row ranked must name variables of the run, and be written
// as the report's table writes it.
// Readers: src/informe/corrida/LectorResultados.cpp src/informe/cifras/TablaInforme.cpp src/informe/cifras/TablaCombinaciones.cpp src/informe/cifras/TablaCocienteChi.cpp src/informe/cifras/TablaModelos.cpp
#include <filesystem>

#include "ApoyoFuzz.h"
#include "control/RutasSalida.h"
#include "informe/cifras/TablaInforme.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/LectorResultados.h"
#include "informe/escritura/EscritorTSV.h"
#include "salida/FicheroSalida.h"

using namespace trvx;

namespace {

constexpr int kVariables = 6;

// The run parameters of one shape: order, scan kind, origin, simultaneous
// variant, noise filter.
std::string Parametros(int orden, int tipo, int origen, int simultaneo, int filtro) {
    std::string t;
    for (const std::string& l :
         {std::to_string(kVariables), std::to_string(orden), std::to_string(simultaneo), std::string("0"),
          std::to_string(tipo), std::string("2"), std::string("8"), std::string("8"), std::string("4"),
          std::string("0.5"), std::string("3.84"), std::string("0"), std::to_string(filtro), std::string("2"),
          std::to_string(origen), std::string("./"), std::string("./"), std::string("3.84"), std::string("0"),
          std::string("3"), std::string("posthoc.txt")})
        t += l + "\n";
    return t;
}

std::string ParametrosDe(std::uint8_t b) {
    const int filtro = (b >> 5) & 1;
    const int forma = b % 17;
    if (forma < 5) return Parametros(forma, 0, 0, 0, filtro);                 // hard combination scan
    if (forma < 10) return Parametros(forma - 5, 1, 0, 0, filtro);            // fuzzy combination scan
    if (forma == 10) return Parametros(1, 3, 0, 0, filtro);                   // chi-square ratio scan
    if (forma == 11) return Parametros(1, 4, 0, 0, filtro);                   // epistatic-model scan
    if (forma == 12) return Parametros(1, (b >> 6) & 1, 1, 0, filtro);        // conditional analysis
    return Parametros(forma - 12, (b >> 6) & 1, 1, 1, filtro);                // simultaneous variant
}

void EscribirEstudios(const std::string& dir) {
    for (int k = 1; k <= 2; ++k)
        for (const char* g : {"F", "C", "CF"}) {
            std::string t;
            for (int v = 1; v <= kVariables; ++v)
                for (int j = 0; j <= 8; ++j) t += j == 8 ? '\n' : static_cast<char>('0' + (v * 7 + j * 3 + k) % 4);
            fuzz::Escribir(dir + g + std::to_string(k) + ".txt", t);
        }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    const std::string dir = fuzz::Directorio().Ruta() + "/";
    EscribirEstudios(dir);
    for (const char* d : {"Resultados", "FiltroOK", "FiltroError", "ResultadosHohOtt"})
        std::filesystem::create_directory(dir + d);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 1) return 0;
    const std::string dir = fuzz::Directorio().Ruta() + "/";
    fuzz::Escribir(dir + "DatosEntrada.txt", ParametrosDe(datos[0]));
    const auto partes = fuzz::Partes(datos + 1, tam - 1, 6);
    fuzz::Leer([&] {
        const CorridaInforme c = CargarCorridaInforme(dir);
        const NombresResultados n = NombresDe(c.analisis);
        for (int w = 1; w <= 2; ++w) {
            const std::size_t i = static_cast<std::size_t>(w - 1) * 3;
            fuzz::Escribir(RutaTrabajador(c.cfg, n.resultados, w), partes[i]);
            if (!n.filtroOK) continue;
            fuzz::Escribir(RutaTrabajador(c.cfg, n.filtroOK, w), partes[i + 1]);
            fuzz::Escribir(RutaTrabajador(c.cfg, n.filtroError, w), partes[i + 2]);
        }
        Configuracion sinFiltro = c.cfg;
        sinFiltro.intFiltroRuidos = 0;
        const AlmacenGenotipos tablas = CargarTablas(c.p, sinFiltro, "", false);
        const CatalogoVariables catalogo;
        const std::unique_ptr<TablaInforme> tabla = CrearTablaInforme(c, catalogo, tablas);
        Clasificacion clasificacion(std::nullopt);
        tabla->Leer(clasificacion);
        // The rows as the report's table writes them, their figures computed
        // again from the line's variables and groups.
        FicheroSalida salida;
        fuzz::Exigir(salida.Abrir(dir + "filas.tsv"), "cannot write the rows");
        EscritorTSV t(salida);
        tabla->Columnas(t);
        t.FinFila();
        for (const FilaInforme& f : clasificacion.Ordenadas()) {
            tabla->Cifras(t, f);
            t.FinFila();
            for (int i = 0; i < c.K; ++i)
                fuzz::Exigir(f.X[static_cast<std::size_t>(i)] >= 1 && f.X[static_cast<std::size_t>(i)] <= kVariables,
                             "a row names a variable outside the run");
            fuzz::Exigir(c.Filtro() == (f.veredicto != Veredicto::kNinguno) || c.analisis == AnalisisInforme::kCocienteChi,
                         "a verdict without the filter, or none with it");
            fuzz::Exigir(!tabla->Etiqueta(f).empty(), "a row without a label");
        }
        salida.Cerrar();
    });
    return 0;
}
