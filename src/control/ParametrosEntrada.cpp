/*
 * Turns the parameters file into a checked record and then into the run's settings.
 * CargarDatosEntrada hands the lines from LeerLineasParametros to InterpretarParametros, which
 * converts them by position and only then tests ranges, so a caller gets either a complete record
 * or an ErrorFatal. EcoParametros and ConfiguracionDe work from that finished record and test
 * nothing again.
 */
#include "control/ParametrosEntrada.h"

#include <cstdio>
#include <cstdlib>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"

namespace trvx {

namespace {

constexpr int kLineasParametros = 21;
constexpr const char* kFichero = "DatosEntrada.txt";

[[noreturn]] void Rechazar(int linea, const std::string& que) {
    throw ErrorFatal("", std::string(kFichero) + " line " + std::to_string(linea) + ": " + que);
}

}  // namespace

// Only the low 32 bits remain: 3000000000 becomes -1294967296, which the sign tests in
// InterpretarParametros then refuse for a count.
std::int32_t ConvertirEntero(const std::string& linea) {
    // Decimal conversion as strtol does it; the value is kept in 32 bits.
    return static_cast<std::int32_t>(std::strtoll(linea.c_str(), nullptr, 10));
}

double ConvertirReal(const std::string& linea) { return std::strtod(linea.c_str(), nullptr); }

ParametrosEntrada InterpretarParametros(const std::vector<std::string>& lineas) {
    if (lineas.size() < static_cast<std::size_t>(kLineasParametros))
        throw ErrorFatal("", std::string(kFichero) + " has " + std::to_string(lineas.size()) +
                                 " lines; line " + std::to_string(lineas.size() + 1) +
                                 " is missing (the file needs all 21 lines)");
    auto L = [&](int n) -> const std::string& { return lineas[static_cast<std::size_t>(n - 1)]; };
    ParametrosEntrada p;
    p.lngNumVariables = ConvertirEntero(L(1));
    p.intOrdenCombinacion = ConvertirEntero(L(2));
    p.intSimultaneo = ConvertirEntero(L(3));
    p.intParametro4 = ConvertirEntero(L(4));
    p.intTipoProceso = ConvertirEntero(L(5));
    p.intNumEstudios = ConvertirEntero(L(6));
    p.lngNumIndividuosF = ConvertirEntero(L(7));
    p.lngNumIndividuosC = ConvertirEntero(L(8));
    p.lngNumIndividuosCF = ConvertirEntero(L(9));
    p.dblCorreccion = ConvertirReal(L(10));
    p.dblUmbralZ2 = ConvertirReal(L(11));
    p.intDatosIntermedios = ConvertirEntero(L(12));
    p.intFiltroRuidos = ConvertirEntero(L(13));
    p.NumProcesos = ConvertirEntero(L(14));
    p.IntOrigenTRVX = ConvertirEntero(L(15));
    p.strRutaEntrada = L(16);
    p.strRutaSalida = L(17);
    p.dblUmbralZ2Monogenico = ConvertirReal(L(18));
    p.intNumModelos = ConvertirEntero(L(20));
    p.strRutaPostHoc = L(21);

    // Text without digits has become 0 by now, which passes as a number of variables or
    // individuals but is refused for the studies and the worker processes, whose minimum is 1.
    if (p.lngNumVariables < 0) Rechazar(1, "the number of variables must not be negative");
    if (p.intNumEstudios < 1) Rechazar(6, "the number of studies must be at least 1");
    if (p.lngNumIndividuosF < 0) Rechazar(7, "the number of cases must not be negative");
    if (p.lngNumIndividuosC < 0) Rechazar(8, "the number of controls must not be negative");
    if (p.lngNumIndividuosCF < 0) Rechazar(9, "the number of filter controls must not be negative");
    if (p.NumProcesos < 1) Rechazar(14, "the number of worker processes must be at least 1");
    return p;
}

std::vector<std::string> LeerLineasParametros(const std::string& ruta, const std::string& mensaje) {
    LectorLineas lector(ruta, LecturaAcotada(kMaxLineaParametros));
    if (!lector.Abierto()) throw ErrorFatal(mensaje, "cannot open " + ruta + ": " + lector.Razon());
    std::vector<std::string> lineas;
    std::string_view linea;
    // The size is tested first, so no line beyond the 21st is requested.
    while (lineas.size() < static_cast<std::size_t>(kLineasParametros) && lector.Siguiente(linea))
        lineas.emplace_back(SinRetorno(linea));
    return lineas;
}

ParametrosEntrada CargarDatosEntrada() {
    std::fputs("Cargando datos entrada\n", stdout);
    return InterpretarParametros(LeerLineasParametros(kFichero, "Error al abrir el fichero de datos de entrada"));
}

std::string EcoParametros(const ParametrosEntrada& p) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%d\n%d\n%d\n%g\n%d\n%d\n%d\n%d\n%d\n%g\n%g\n%d\n%d\n%d\n",
                  p.lngNumVariables, p.intOrdenCombinacion, p.intSimultaneo, p.dblUmbralZ2Monogenico,
                  p.intTipoProceso, p.intNumEstudios, p.lngNumIndividuosF, p.lngNumIndividuosC,
                  p.lngNumIndividuosCF, p.dblCorreccion, p.dblUmbralZ2, p.intDatosIntermedios,
                  p.NumProcesos, p.IntOrigenTRVX);
    return buf;
}

Configuracion ConfiguracionDe(const ParametrosEntrada& p) {
    Configuracion c;
    c.intDatosIntermedios = p.intDatosIntermedios;
    c.intFiltroRuidos = p.intFiltroRuidos;
    c.NumProcesos = p.NumProcesos;
    c.IntOrigenTRVX = p.IntOrigenTRVX;
    c.strRutaEntrada = p.strRutaEntrada;
    c.strRutaSalida = p.strRutaSalida;
    c.strRutaPostHoc = p.strRutaPostHoc;
    // A constant, not a value of the file.
    c.limiteini = 1;
    return c;
}

}  // namespace trvx
