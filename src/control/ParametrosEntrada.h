#pragma once
// The run parameters file DatosEntrada.txt: 21 lines, one value each,
// identified by position only. Line 19 is read and ignored; lines after the
// 21st are ignored.
//
// Lines are read whole; a line longer than kMaxLineaParametros (far longer
// than any path or number) is refused, and so is a file that is not a
// regular one, so that neither a device without line ends nor a named pipe
// holds the run. A text value (lines 16, 17 and 21) is stored without its
// line end ("\n" or "\r\n"); directory values are used as stored, with a
// file or sub-path name appended directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trvx {

struct ParametrosEntrada {
    std::int32_t lngNumVariables = 0;      // line 1
    std::int32_t intOrdenCombinacion = 0;  // line 2: 0..4 for 1..5 variables
    std::int32_t intSimultaneo = 0;        // line 3
    std::int32_t intParametro4 = 0;        // line 4: stored, used by nothing
    std::int32_t intTipoProceso = 0;       // line 5
    std::int32_t intNumEstudios = 0;       // line 6
    std::int32_t lngNumIndividuosF = 0;    // line 7
    std::int32_t lngNumIndividuosC = 0;    // line 8
    std::int32_t lngNumIndividuosCF = 0;   // line 9
    double dblCorreccion = 0;              // line 10
    double dblUmbralZ2 = 0;                // line 11
    std::int32_t intDatosIntermedios = 0;  // line 12
    std::int32_t intFiltroRuidos = 0;      // line 13
    std::int32_t NumProcesos = 0;          // line 14
    std::int32_t IntOrigenTRVX = 0;        // line 15
    std::string strRutaEntrada;            // line 16
    std::string strRutaSalida;             // line 17
    double dblUmbralZ2Monogenico = 0;      // line 18
    std::int32_t intNumModelos = 0;        // line 20
    std::string strRutaPostHoc;            // line 21
};

// Process-wide run settings, set once by the entry point and read-only after.
struct Configuracion {
    std::int32_t intDatosIntermedios = 0;
    std::int32_t intFiltroRuidos = 0;
    std::int32_t NumProcesos = 1;
    std::int32_t IntOrigenTRVX = 0;
    std::string strRutaEntrada;  // input directory, ends with "/"
    std::string strRutaSalida;   // output directory, ends with "/"
    std::string strRutaPostHoc;  // post-hoc list file
    std::int32_t limiteini = 1;  // first item of the first worker's range

    bool Intermedios() const { return intDatosIntermedios == 1; }
    bool Filtro() const { return intFiltroRuidos == 1; }
};

// Conversions of one line (without its line end), as the parameters file
// defines them: integer (leading blanks, sign, digits up to the first other
// character; no digits gives 0) and real (standard real conversion).
std::int32_t ConvertirEntero(const std::string& linea);
double ConvertirReal(const std::string& linea);

inline constexpr std::size_t kMaxLineaParametros = std::size_t{1} << 20;

// The first 21 lines of the parameters file `ruta`, without their line ends
// (fewer when the file is shorter). A file that cannot be read throws
// ErrorFatal with the fixed message `mensaje` and the reason.
std::vector<std::string> LeerLineasParametros(const std::string& ruta, const std::string& mensaje);

// Fills the record from the lines of the file (line ends removed). Throws
// ErrorFatal when there are fewer than 21 lines or a value cannot be used
// (NumProcesos below 1, intNumEstudios below 1, negative counts).
ParametrosEntrada InterpretarParametros(const std::vector<std::string>& lineas);

// Prints "Cargando datos entrada\n", reads DatosEntrada.txt from the working
// directory and returns the record. A file that cannot be opened prints
// "Error al abrir el fichero de datos de entrada" and throws.
ParametrosEntrada CargarDatosEntrada();

// Echo of the fourteen values, one per line, with their printf formats.
std::string EcoParametros(const ParametrosEntrada& p);

Configuracion ConfiguracionDe(const ParametrosEntrada& p);

}  // namespace trvx
