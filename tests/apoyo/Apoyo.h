#pragma once
// Support for end-to-end tests and benchmarks: temporary working
// directories, study sets, DatosEntrada.txt, running the built trvx binary
// and reading back the whole output tree.
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace trvx::apoyo {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class DirectorioTemporal {
public:
    DirectorioTemporal();
    ~DirectorioTemporal();
    DirectorioTemporal(const DirectorioTemporal&) = delete;
    DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
    const std::string& Ruta() const { return ruta_; }
    // Path of `nombre` inside the directory.
    std::string operator/(const std::string& nombre) const { return ruta_ + "/" + nombre; }

private:
    std::string ruta_;
};

void EscribirFichero(const std::string& ruta, const std::string& contenido);
std::string LeerFichero(const std::string& ruta);
bool Existe(const std::string& ruta);
void CrearDirectorio(const std::string& ruta);

// The output sub-directories every scan may write into.
void CrearSubdirectoriosSalida(const std::string& salida);

// Values of the 21 lines of DatosEntrada.txt, with usable defaults.
struct Parametros {
    int numVariables = 10;
    int orden = 1;
    int simultaneo = 0;
    int parametro4 = 0;
    int tipoProceso = 0;
    int numEstudios = 1;
    int nF = 10, nC = 10, nCF = 10;
    std::string correccion = "0.5";
    std::string umbralZ2 = "3.84";
    int intermedios = 0;
    int filtro = 0;
    int numProcesos = 1;
    int origen = 0;
    std::string rutaEntrada;  // "/" is appended when missing
    std::string rutaSalida;   // "/" is appended when missing
    std::string umbralMonogenico = "3.84";
    int numModelos = 0;
    std::string rutaPostHoc;
};
std::string TextoDatosEntrada(const Parametros& p);

// A genotype matrix of one group of one study: filas[v - 1] is the line of
// variable v, one character per individual.
using Matriz = std::vector<std::string>;

// Random genotypes: codes 1..3 mostly, with the given share of 0 (missing)
// and of codes 4..9 (neither).
Matriz MatrizAleatoria(std::mt19937_64& azar, int numVariables, int individuos, double faltantes = 0.05,
                       double otros = 0.0);

// Genotypes drawn in Hardy-Weinberg proportions: variable v has allele
// frequency frecuencias[v] (codes 1, 2, 3 for 0, 1, 2 copies), a share
// `faltantes` of missing codes 0.
Matriz MatrizFrecuencias(std::mt19937_64& azar, const std::vector<double>& frecuencias, int individuos,
                         double faltantes);
// n allele frequencies drawn uniformly from [minima, maxima].
std::vector<double> FrecuenciasAleatorias(std::mt19937_64& azar, int n, double minima, double maxima);

// Writes F<k>.txt, C<k>.txt (and CF<k>.txt when given) for k = 1.. into dir.
void EscribirEstudios(const std::string& dir, const std::vector<Matriz>& F, const std::vector<Matriz>& C,
                      const std::vector<Matriz>& CF = {});

// A complete run directory: "entrada/", "salida/" with every sub-directory,
// and DatosEntrada.txt pointing at them.
struct Ejecucion {
    int estado = -1;  // exit status, or 128 + signal
    std::string salidaEstandar;
    std::string errorEstandar;
};
// The exit status reported by waitpid or std::system as a number: the exit
// code, or 128 + the signal that ended the process (-1: neither).
int EstadoFinal(int estado);
// The run of a program that ended with `estado` and wrote its outputs to
// dir/.stdout and dir/.stderr; reads both files and removes them.
Ejecucion RecogerEjecucion(const std::string& dir, int estado);
// Runs trvx (the binary built with the tests) in `dir`, without arguments.
Ejecucion EjecutarTrvx(const std::string& dir, const std::string& binario = "");
// Runs a shell command line in `dir` (standard input empty), capturing both
// outputs.
Ejecucion EjecutarEn(const std::string& dir, const std::string& orden);
// The path of the trvx binary built with the tests.
std::string BinarioTrvx();
// The same with arguments (a subcommand and its options).
Ejecucion EjecutarTrvxCon(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& binario = "");
// The same with `argumentos`, a line of arguments as the shell reads it.
Ejecucion EjecutarTrvxLinea(const DirectorioTemporal& dir, const std::string& argumentos = "");
// The same with environment variables set for that run only
// ({name, value} pairs; values without single quotes).
Ejecucion EjecutarTrvxConEntorno(const std::string& dir,
                                 const std::vector<std::pair<std::string, std::string>>& entorno);

// Seconds since t0.
double Segundos(std::chrono::steady_clock::time_point t0);
// The one-minute load average of the machine, -1 when it cannot be read:
// the benchmarks print it beside their figures.
double CargaMedia();

// Every regular file below `dir`, by relative path, with its content; the
// run records (trvx-run.log, trvx-run.part-K-of-N.log) left out by name, so
// that trees of results compare whatever the runs were.
std::map<std::string, std::string> ArbolFicheros(const std::string& dir);

}  // namespace trvx::apoyo
