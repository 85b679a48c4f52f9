/*
 * Prepares inputs for trvx on disk, runs it through the shell and brings the results back as
 * strings. Tests fill a Parametros and some matrices, and the writers here turn them into
 * DatosEntrada.txt and numbered study files. The run helpers quote the binary's path and hand a
 * command line to EjecutarEn, which captures both outputs in files inside the run directory.
 * RecogerEjecucion then loads those files and deletes them, so a later ArbolFicheros of that
 * directory does not see them.
 */
#include "Apoyo.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "reparto/RegistroCorrida.h"

#ifndef TRVX_BINARIO
// Without a slash in the name, the shell finds this default through PATH, even when Citar has
// quoted it.
#define TRVX_BINARIO "trvx"
#endif

namespace fs = std::filesystem;

namespace trvx::apoyo {

DirectorioTemporal::DirectorioTemporal() {
    std::string plantilla = (fs::temp_directory_path() / "trvx-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer; afterwards
    // plantilla holds the real path.
    if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp failed");
    ruta_ = plantilla;
}

DirectorioTemporal::~DirectorioTemporal() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(ruta_, ec);
}

void EscribirFichero(const std::string& ruta, const std::string& contenido) {
    std::ofstream f(ruta, std::ios::binary);
    f << contenido;
    // One check covers a failed open too, because the stream then stays in a failed state through
    // the write.
    if (!f) throw std::runtime_error("cannot write " + ruta);
}

std::string LeerFichero(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + ruta);
    std::ostringstream s;
    // An empty file makes this insertion set failbit on s, which is harmless: s.str() still
    // returns "".
    s << f.rdbuf();
    return s.str();
}

// Links are followed, so a link that leads nowhere counts as absent.
bool Existe(const std::string& ruta) { return fs::exists(ruta); }

void CrearDirectorio(const std::string& ruta) { fs::create_directories(ruta); }

void CrearSubdirectoriosSalida(const std::string& salida) {
    for (const char* d : {"Resultados", "ResultadosIntermedios", "FiltroOK", "FiltroError",
                          "ResultadosIntermediosFiltro", "ResultadosHohOtt"})
        fs::create_directories(fs::path(salida) / d);
}

namespace {
std::string ConBarra(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

std::string TextoDatosEntrada(const Parametros& p) {
    std::ostringstream s;
    s << p.numVariables << '\n'
      << p.orden << '\n'
      << p.simultaneo << '\n'
      << p.parametro4 << '\n'
      << p.tipoProceso << '\n'
      << p.numEstudios << '\n'
      << p.nF << '\n'
      << p.nC << '\n'
      << p.nCF << '\n'
      << p.correccion << '\n'
      << p.umbralZ2 << '\n'
      << p.intermedios << '\n'
      << p.filtro << '\n'
      << p.numProcesos << '\n'
      << p.origen << '\n'
      << ConBarra(p.rutaEntrada) << '\n'
      << ConBarra(p.rutaSalida) << '\n'
      << p.umbralMonogenico << '\n'
      << "0\n"
      << p.numModelos << '\n'
      << p.rutaPostHoc << '\n';
    return s.str();
}

Matriz MatrizAleatoria(std::mt19937_64& azar, int numVariables, int individuos, double faltantes, double otros) {
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> grupo(1, 3), otro(4, 9);
    Matriz m(static_cast<std::size_t>(numVariables));
    for (auto& fila : m) {
        fila.resize(static_cast<std::size_t>(individuos));
        for (auto& c : fila) {
            double x = u(azar);
            // One draw picks the class by cumulative shares. With faltantes 0.05 and otros 0.02, x
            // = 0.03 gives code 0, x = 0.06 a code from 4 to 9, and x = 0.5 a code from 1 to 3.
            int codigo = x < faltantes ? 0 : x < faltantes + otros ? otro(azar) : grupo(azar);
            c = static_cast<char>('0' + codigo);
        }
    }
    return m;
}

Matriz MatrizFrecuencias(std::mt19937_64& azar, const std::vector<double>& frecuencias, int individuos,
                         double faltantes) {
    std::uniform_real_distribution<double> u(0, 1);
    Matriz m(frecuencias.size());
    for (std::size_t v = 0; v < m.size(); ++v) {
        m[v].resize(static_cast<std::size_t>(individuos));
        for (auto& c : m[v]) {
            // Two independent draws, one per allele copy, give the Hardy-Weinberg shares: at
            // frequency 0.3, 0 copies come with probability 0.49, 1 with 0.42 and 2 with 0.09.
            const int copias = (u(azar) < frecuencias[v]) + (u(azar) < frecuencias[v]);
            // The third draw is made for every cell, so with the same seed a different faltantes
            // changes only which cells are '0', not the other genotypes.
            c = u(azar) < faltantes ? '0' : static_cast<char>('1' + copias);
        }
    }
    return m;
}

std::vector<double> FrecuenciasAleatorias(std::mt19937_64& azar, int n, double minima, double maxima) {
    std::uniform_real_distribution<double> u(minima, maxima);
    std::vector<double> f(static_cast<std::size_t>(n));
    for (auto& x : f) x = u(azar);
    return f;
}

void EscribirEstudios(const std::string& dir, const std::vector<Matriz>& F, const std::vector<Matriz>& C,
                      const std::vector<Matriz>& CF) {
    fs::create_directories(dir);
    auto escribir = [&](const std::vector<Matriz>& grupo, const char* letra) {
        for (std::size_t k = 0; k < grupo.size(); ++k) {
            std::string texto;
            for (const auto& fila : grupo[k]) texto += fila + "\n";
            // Files count from 1: F[0] goes to F1.txt.
            EscribirFichero(dir + "/" + letra + std::to_string(k + 1) + ".txt", texto);
        }
    };
    escribir(F, "F");
    escribir(C, "C");
    escribir(CF, "CF");
}

std::string BinarioTrvx() { return TRVX_BINARIO; }

namespace {

// `texto` between single quotes for the shell.
std::string Citar(const std::string& texto) {
    std::string r = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens them:
    // it's becomes 'it'\''s'.
    for (char c : texto) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

}  // namespace

Ejecucion EjecutarTrvx(const std::string& dir, const std::string& binario) {
    return EjecutarTrvxCon(dir, {}, binario);
}

Ejecucion EjecutarTrvxCon(const std::string& dir, const std::vector<std::string>& args, const std::string& binario) {
    std::string orden = Citar(binario.empty() ? std::string(TRVX_BINARIO) : binario);
    for (const std::string& a : args) {
        orden += ' ';
        // Quoted one by one, an argument with spaces or shell characters reaches trvx as a single
        // literal word.
        orden += Citar(a);
    }
    return EjecutarEn(dir, orden);
}

Ejecucion EjecutarTrvxLinea(const DirectorioTemporal& dir, const std::string& argumentos) {
    // Only the binary is quoted; argumentos is left bare so that the shell splits and expands it.
    return EjecutarEn(dir.Ruta(), Citar(TRVX_BINARIO) + " " + argumentos);
}

Ejecucion EjecutarEn(const std::string& dir, const std::string& orden) {
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    // The redirections open after the cd, so dir must be absolute: a relative one would be
    // resolved a second time from inside itself. If the cd fails, the && keeps orden from running.
    const std::string completa = "cd " + Citar(dir) + " && " + orden + " </dev/null >" + Citar(out) + " 2>" + Citar(err);
    return RecogerEjecucion(dir, EstadoFinal(std::system(completa.c_str())));
}

int EstadoFinal(int estado) {
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    // SIGKILL, number 9, gives 137, the same number a shell reports as its exit code when its
    // command dies that way.
    if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
    return -1;
}

Ejecucion RecogerEjecucion(const std::string& dir, int estado) {
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    Ejecucion e;
    e.estado = estado;
    // Both files must exist, since LeerFichero throws otherwise; they are removed only after both
    // have been read.
    e.salidaEstandar = LeerFichero(out);
    e.errorEstandar = LeerFichero(err);
    fs::remove(out);
    fs::remove(err);
    return e;
}

Ejecucion EjecutarTrvxConEntorno(const std::string& dir,
                                 const std::vector<std::pair<std::string, std::string>>& entorno) {
    std::string orden = "env";
    // Only the value is quoted; the name goes into the command line as it is.
    for (const auto& [nombre, valor] : entorno) orden += " " + nombre + "=" + Citar(valor);
    return EjecutarEn(dir, orden + " " + Citar(TRVX_BINARIO));
}

// Relative keys let trees from two different directories be compared with ==. Directories get no
// entry, so an empty one makes no difference.
std::map<std::string, std::string> ArbolFicheros(const std::string& dir) {
    std::map<std::string, std::string> arbol;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !ParteDeNombre(e.path().filename().string())) arbol[fs::relative(e.path(), dir).string()] = LeerFichero(e.path().string());
    return arbol;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double CargaMedia() {
    double carga = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        // Only the first field of the file is read, the one-minute average.
        if (std::fscanf(f, "%lf", &carga) != 1) carga = -1;
        std::fclose(f);
    }
    return carga;
}

}  // namespace trvx::apoyo
