/*
 * Finds the permutations of a run and returns them only if they fit it. The source is the single
 * file or else the joined parts; its input lines must equal the fingerprint taken now, then the
 * kind of analysis and the number of studies are checked. Finding neither source is no error and
 * gives nullopt.
 */
#include "informe/corrida/PermutacionesCorrida.h"

#include "control/ErrorFatal.h"
#include "reparto/PuntoControl.h"

namespace trvx {

namespace {

// A final line feed adds no empty element, and empty text gives an empty list.
std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t j = texto.find('\n', i);
        r.push_back(texto.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j == std::string::npos ? texto.size() : j + 1;
    }
    return r;
}

}  // namespace

std::vector<std::string> HuellaCorrida(const CorridaInforme& c) {
    // Its paths as DatosEntrada.txt writes them, the files looked up from the run directory.
    return Lineas(HuellaEntradas(c.p, ConfiguracionDe(c.p), "DatosEntrada.txt", c.dir));
}

std::optional<FicheroPermutaciones> LeerPermutacionesCorrida(const CorridaInforme& c) {
    std::string ruta = c.dir + "permutations.tsv";
    FicheroPermutaciones f;
    // When permutations.tsv is there, part files are not looked at; a fault in it is not made up
    // for by them.
    if (PresenteEnCorrida(ruta)) {
        f = LeerPermutacionesEnteras(ruta);
    } else {
        std::optional<PartesPermutaciones> partes = LeerPartesPermutaciones(c.dir);
        if (!partes) return std::nullopt;
        f = std::move(partes->fichero);
        // `ruta` now names the parts, so that the errors below point at what was really read.
        ruta = std::move(partes->ruta);
    }
    const std::vector<std::string> huella = HuellaCorrida(c);
    // Compared in full and in order, so a changed, added or moved line is enough to refuse the
    // file.
    if (f.entradas != huella) {
        const std::string que = DiferenciaHuellas(f.entradas, huella, "the permutations file");
        throw ErrorFatal("", ruta + " belongs to other inputs: " + (que.empty() ? "its input lines differ" : que) +
                                 "; run the permutations again for these inputs, or remove the file");
    }
    if (c.analisis != AnalisisInforme::kCombinaciones || c.difuso)
        throw ErrorFatal("", ruta + ": permutations cover the hard kind of the combination scan; this run is a " +
                                 DescribirAnalisis(c));
    if (f.estudios != static_cast<std::uint64_t>(c.p.intNumEstudios))
        throw ErrorFatal("", ruta + " is of " + std::to_string(f.estudios) + " studies; this run has " +
                                 std::to_string(c.p.intNumEstudios));
    return f;
}

}  // namespace trvx
