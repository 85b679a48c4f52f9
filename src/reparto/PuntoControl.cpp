/*
 * Keeps an append-only text file of finished workers, bound to the exact inputs of the run.
 * HuellaEntradas turns the inputs into lines; Abrir writes them as the header of a new file or
 * compares them with an existing one, and hashes the header into a key. That key seeds the check
 * of each record, so Registrar can append without reading the file, and the next Abrir accepts
 * just the lines whose check it can compute again. Failures to read, write or sync the checkpoint
 * are thrown as ErrorFatal.
 */
#include "reparto/PuntoControl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "control/ErrorFatal.h"

namespace trvx {

namespace {

constexpr const char* kCabecera = "trvx checkpoint 1";

// FNV-1a over 64 bits. Passing an earlier result as `h` carries on from it, so hashing a file in
// pieces gives the same value as hashing it whole.
std::uint64_t Fnv(std::uint64_t h, std::string_view texto) {
    for (unsigned char c : texto) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}
constexpr std::uint64_t kFnvInicio = 14695981039346656037ULL;

std::string Hex(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

std::string Razon() { return std::strerror(errno); }

// `ruta` looked up from `base`: an absolute path or an empty base keeps it.
std::string DesdeBase(const std::string& base, const std::string& ruta) {
    return base.empty() || (!ruta.empty() && ruta[0] == '/') ? ruta : base + ruta;
}

std::string EstadoDe(const std::string& ruta, const std::string& base) {
    struct stat st {};
    if (::stat(DesdeBase(base, ruta).c_str(), &st) != 0)
        throw ErrorFatal("", "checkpoint: cannot look at " + ruta + ": " + Razon());
    const long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The path is printed without `base`, so that the line equals the one a run started in that
    // directory would take.
    return "study " + std::to_string(st.st_size) + " " + std::to_string(ns) + " " + ruta + "\n";
}

std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto j = texto.find('\n', i);
        if (j == std::string::npos) {
            // A last line without its line end is kept, and so are blank lines: "a\n\nb" gives
            // "a", "" and "b".
            r.push_back(texto.substr(i));
            break;
        }
        r.push_back(texto.substr(i, j - i));
        i = j + 1;
    }
    return r;
}

// The file a fingerprint line is about: the text after its third blank.
std::string FicheroDe(const std::string& linea) {
    std::size_t p = 0;
    // The first search starts at 0 and the next two just past the blank found before. "study 120 5
    // my dir/F1.txt" gives "my dir/F1.txt", blanks in the path included; a line with fewer than
    // three blanks is returned whole.
    for (int i = 0; i < 3 && p != std::string::npos; ++i) p = linea.find(' ', p + (i ? 1 : 0));
    return p == std::string::npos ? linea : linea.substr(p + 1);
}


// Both the writer and the readers of records go through here: a line is accepted when it equals,
// byte for byte, what this builds for the same key, worker and datum.
std::string Registro(std::uint64_t clave, std::int32_t k, const std::string* dato = nullptr) {
    const std::string cuerpo = "done " + std::to_string(k) + (dato ? " " + *dato : "");
    return cuerpo + " " + Hex(Fnv(clave, cuerpo));
}

// The datum of a record "done <k> <datum> <check>" (checked), if it is one.
bool LeerRegistroConDato(const std::string& linea, std::uint64_t clave, std::int32_t& k, std::string& dato) {
    const auto a = linea.find(' '), b = a == std::string::npos ? a : linea.find(' ', a + 1);
    const auto c = b == std::string::npos ? b : linea.find(' ', b + 1);
    if (c == std::string::npos || linea.find(' ', c + 1) != std::string::npos) return false;
    char resto = 0;
    // The character read after the number must be a blank, which turns away "done 7x". Comparing
    // with the rebuilt line below also refuses other spellings such as "done 07", since the number
    // is printed afresh.
    if (std::sscanf(linea.c_str(), "done %d%c", &k, &resto) != 2 || resto != ' ' || k < 1) return false;
    dato = linea.substr(b + 1, c - b - 1);
    return !dato.empty() && linea == Registro(clave, k, &dato);
}

std::string LeerTodo(const std::string& ruta, bool& existe) {
    // A pipe would block the run until someone writes to it, and a directory
    // or a device is no record of finished work: only a regular file is read.
    struct stat st {};
    if (::stat(ruta.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw ErrorFatal("", "checkpoint " + ruta + " is not a regular file");
    std::ifstream f(ruta, std::ios::binary);
    // False whenever the file cannot be opened, not just when it is absent. Abrir then tries to
    // create it and reads again, so a file without read permission ends in an error and is not
    // taken for an empty checkpoint.
    existe = static_cast<bool>(f);
    if (!existe) return "";
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) throw ErrorFatal("", "cannot read checkpoint " + ruta);
    return s.str();
}

void Sincronizar(int fd, const std::string& ruta) {
    if (::fsync(fd) != 0) {
        // The reason is taken before close, which may change errno. The descriptor is closed here
        // on failure, so the caller must not close it again.
        const std::string r = Razon();
        ::close(fd);
        throw ErrorFatal("", "cannot write checkpoint " + ruta + ": " + r);
    }
}

// Writes the header under a temporary name and links it into place: another
// process that created the file first wins, and its header is read instead.
void CrearCabecera(const std::string& ruta, const std::string& texto) {
    const std::string temporal = ruta + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw ErrorFatal("", "cannot create checkpoint " + ruta + ": " + Razon());
    if (::write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) {
        const std::string r = Razon();
        ::close(fd);
        ::unlink(temporal.c_str());
        throw ErrorFatal("", "cannot write checkpoint " + ruta + ": " + r);
    }
    Sincronizar(fd, ruta);
    ::close(fd);
    // Unlike a rename, link fails with EEXIST when the name is taken, so records already in
    // another process's file are not replaced. Its errno is saved before unlink can change it.
    const int enlace = ::link(temporal.c_str(), ruta.c_str());
    const int error = errno;
    ::unlink(temporal.c_str());
    if (enlace != 0 && error != EEXIST)
        throw ErrorFatal("", "cannot create checkpoint " + ruta + ": " + std::strerror(error));
    const auto barra = ruta.rfind('/');
    const std::string dir = barra == std::string::npos ? "." : ruta.substr(0, barra + 1);
    // Syncing the directory makes the new name itself last through a crash. It is done where
    // possible: a directory that cannot be opened does not stop the run.
    const int fdDir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir >= 0) {
        ::fsync(fdDir);
        ::close(fdDir);
    }
}

}  // namespace

// Bytes and content hash of a whole file.
std::string HuellaContenido(const std::string& ruta, const char* clase, const std::string& base) {
    // A named pipe would hold the run until someone writes to it.
    struct stat st {};
    if (::stat(DesdeBase(base, ruta).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw ErrorFatal("", "cannot take the fingerprint of " + ruta + ": it is not a regular file");
    std::ifstream f(DesdeBase(base, ruta), std::ios::binary);
    if (!f) throw ErrorFatal("", "checkpoint: cannot read " + ruta + " to take its fingerprint");
    // Read a piece at a time: the file (a post-hoc list may be most of what
    // the run can hold) is never held whole.
    std::uint64_t bytes = 0, h = kFnvInicio;
    char trozo[1 << 16];
    // The last, short read sets the stream's fail state but still delivers bytes, hence the test
    // of gcount. A file of 70000 bytes comes as 65536 and then 4464, and a third read of 0 ends
    // the loop.
    while (f.read(trozo, sizeof trozo) || f.gcount() > 0) {
        const auto n = static_cast<std::size_t>(f.gcount());
        h = Fnv(h, std::string_view(trozo, n));
        bytes += n;
    }
    return std::string(clase) + " " + std::to_string(bytes) + " " + Hex(h) + " " + ruta + "\n";
}

std::string HuellaEntradas(const ParametrosEntrada& p, const Configuracion& cfg, const std::string& datosEntrada,
                           const std::string& base) {
    std::string h = HuellaContenido(datosEntrada, "parameters", base);
    for (std::int32_t k = 1; k <= p.intNumEstudios; ++k) {
        h += EstadoDe(cfg.strRutaEntrada + "F" + std::to_string(k) + ".txt", base);
        h += EstadoDe(cfg.strRutaEntrada + "C" + std::to_string(k) + ".txt", base);
        if (cfg.Filtro()) h += EstadoDe(cfg.strRutaEntrada + "CF" + std::to_string(k) + ".txt", base);
    }
    if (p.IntOrigenTRVX == 0 && p.intTipoProceso == 4) h += HuellaContenido("ModelosEpistatico.ini", "models", base);
    return h;
}

std::string DiferenciaHuellas(const std::vector<std::string>& antes, const std::vector<std::string>& ahora,
                              const std::string& fichero) {
    // Keyed by file, so that a line with another size or hash shows as a change and not as one
    // file gone and one new. Matched entries are erased; what is left was read by the recorded run
    // alone. The first difference found is the one returned.
    std::map<std::string, std::string> previo;
    for (const auto& l : antes) previo[FicheroDe(l)] = l;
    for (const auto& l : ahora) {
        const auto it = previo.find(FicheroDe(l));
        if (it == previo.end()) return FicheroDe(l) + " is read by this run but not by the recorded one";
        if (it->second != l)
            return FicheroDe(l) + " changed since " + fichero + " was written (recorded \"" + it->second +
                   "\", now \"" + l + "\")";
        previo.erase(it);
    }
    if (!previo.empty()) return previo.begin()->first + " was read by the recorded run but not by this one";
    return "";
}

PuntoControl PuntoControl::Abrir(const std::string& ruta, const std::string& huella) {
    const std::string cabecera = std::string(kCabecera) + "\n" + huella + "end\n";
    bool existe = false;
    std::string texto = LeerTodo(ruta, existe);
    if (!existe) {
        CrearCabecera(ruta, cabecera);
        // Read back even after creating it, because another process may have linked its own file
        // first, with other inputs or with records already in it.
        texto = LeerTodo(ruta, existe);
        if (!existe) throw ErrorFatal("", "cannot read checkpoint " + ruta + " just created");
    }
    const auto lineas = Lineas(texto);
    std::size_t fin = 1;
    while (fin < lineas.size() && lineas[fin] != "end") ++fin;
    if (lineas.empty() || lineas[0] != kCabecera || fin >= lineas.size())
        throw ErrorFatal("", "checkpoint " + ruta + " is not a checkpoint file of this program");
    const std::vector<std::string> antes(lineas.begin() + 1, lineas.begin() + static_cast<std::ptrdiff_t>(fin));
    const auto ahora = Lineas(huella);
    if (antes != ahora)
        throw ErrorFatal("", "checkpoint " + ruta +
                                 " belongs to other inputs: " + DiferenciaHuellas(antes, ahora, "the checkpoint") +
                                 "; remove it (or name another file) to start the run afresh");

    PuntoControl pc;
    pc.ruta_ = ruta;
    // The key covers the header this run would write, which at this point equals the one in the
    // file, so processes with the same inputs compute the same key.
    pc.clave_ = Fnv(kFnvInicio, cabecera);
    for (std::size_t i = fin + 1; i < lineas.size(); ++i) {
        std::int32_t k = 0;
        char resto = 0;
        // A plain record has two blanks and one with a datum has three, so a line passes at most
        // one of the two tests. Blank lines, fragments and records with another key pass neither
        // and are skipped.
        if (std::sscanf(lineas[i].c_str(), "done %d%c", &k, &resto) == 2 && resto == ' ' && k >= 1 &&
            lineas[i] == Registro(pc.clave_, k))
            pc.hechos_.insert(k);
        std::string dato;
        if (LeerRegistroConDato(lineas[i], pc.clave_, k, dato)) {
            pc.hechos_.insert(k);
            pc.datos_[k] = dato;
        }
    }
    return pc;
}

void PuntoControl::Registrar(std::int32_t k) const { Anadir(Registro(clave_, k)); }

void PuntoControl::Registrar(std::int32_t k, const std::string& dato) const { Anadir(Registro(clave_, k, &dato)); }

void PuntoControl::Anadir(const std::string& registro) const {
    // The line end in front closes off a fragment that a crash may have left at the end of the
    // file; without it this record would be glued to the fragment and lost with it.
    const std::string linea = "\n" + registro + "\n";
    // There is no O_CREAT: if the file was removed during the run this fails, where creating it
    // would leave records without a header.
    const int fd = ::open(ruta_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw ErrorFatal("", "cannot open checkpoint " + ruta_ + ": " + Razon());
    if (::write(fd, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size())) {
        const std::string r = Razon();
        ::close(fd);
        throw ErrorFatal("", "cannot write checkpoint " + ruta_ + ": " + r);
    }
    Sincronizar(fd, ruta_);
    // Some file systems, NFS among them, report a failed write only at close.
    if (::close(fd) != 0) throw ErrorFatal("", "cannot write checkpoint " + ruta_ + ": " + Razon());
}

}  // namespace trvx
