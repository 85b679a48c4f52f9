// The run record's locks and its writer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

#include "control/ErrorFatal.h"
#include "reparto/RegistroCorrida.h"

namespace trvx {

namespace {

// The file system cannot lock at all (a cluster file system mounted without
// locks, old NFS): the run goes on unguarded.
bool SinSoporte(int error) { return error == ENOSYS || error == ENOLCK || error == EOPNOTSUPP; }

int Bloquear(int fd, int modo) {
    int r;
    while ((r = ::flock(fd, modo)) != 0 && errno == EINTR) {
    }
    return r == 0 ? 0 : errno;
}

// The directory's own lock, held while a run takes its record or a report
// looks at the records: so no one sees a record between its lock and its
// header, and two runs of different shapes starting at once are told apart.
// Where the directory cannot be locked, nothing is held.
class CerrojoDirectorio {
public:
    explicit CerrojoDirectorio(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) Bloquear(fd_, LOCK_EX);
    }
    ~CerrojoDirectorio() {
        if (fd_ >= 0) ::close(fd_);
    }
    CerrojoDirectorio(const CerrojoDirectorio&) = delete;
    CerrojoDirectorio& operator=(const CerrojoDirectorio&) = delete;

private:
    int fd_;
};

std::string LeerDescriptor(int fd) {
    std::string t;
    char b[4096];
    ssize_t n;
    off_t desde = 0;
    while ((n = ::pread(fd, b, sizeof b, desde)) > 0) {
        t.append(b, static_cast<std::size_t>(n));
        desde += n;
        if (t.size() > (std::size_t{64} << 20)) break;  // no record is this long
    }
    return t;
}

// Whether a live process holds the lock of the record open at `fd`.
bool EnUso(int fd) {
    const int e = Bloquear(fd, LOCK_SH | LOCK_NB);
    if (e == 0) ::flock(fd, LOCK_UN);
    return e == EWOULDBLOCK;
}

// "host H, pid N, started T" of a record's text, or what stands for it.
std::string QuienDe(const std::string& texto, const std::string& ruta) {
    try {
        return InterpretarRegistro(texto, ruta).Quien();
    } catch (const ErrorFatal&) {
        return "its record " + ruta + " holds no header yet";
    }
}

std::string Ahora() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char b[64];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return b;
}

std::string Anfitrion() {
    char b[256] = {};
    if (::gethostname(b, sizeof b - 1) != 0) return "unknown";
    return b;
}

// Records of runs whose shape is not `p`'s: a whole run's beside parts,
// parts of another count beside each other.
bool OtraForma(const ParteRegistro& mia, const ParteRegistro& otra) {
    if (mia.entera || otra.entera) return mia.entera != otra.entera;
    return mia.numPartes != otra.numPartes;
}

// Refuses when a run of another shape holds its record; removes the
// records of earlier runs of another shape.
void ApartarOtras(const std::string& dir, const ParteRegistro& p) {
    std::vector<std::string> viejos;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string nombre = e->d_name;
            const auto otra = ParteDeNombre(nombre);
            if (otra && OtraForma(p, *otra)) viejos.push_back(nombre);
        }
        ::closedir(d);
    }
    std::sort(viejos.begin(), viejos.end());
    for (const std::string& nombre : viejos) {
        const std::string ruta = dir + nombre;
        const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        const bool uso = EnUso(fd);
        const std::string texto = uso ? LeerDescriptor(fd) : "";
        ::close(fd);
        if (uso)
            throw ErrorFatal("", dir + " is in use by another trvx run (" + nombre + ": " + QuienDe(texto, ruta) +
                                     ")");
    }
    for (const std::string& nombre : viejos) ::unlink((dir + nombre).c_str());
}

}  // namespace

RegistroCorrida RegistroCorrida::Tomar(const std::string& dir, const ParteRegistro& p) {
    const std::string d = dir.empty() ? "./" : dir;
    RegistroCorrida r;
    r.ruta_ = d + NombreRegistro(p);
    struct stat st {};
    if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The run reports its missing output directory itself.
        std::fprintf(stderr, "trvx: warning: no run record: %s is not a directory\n", d.c_str());
        return r;
    }
    CerrojoDirectorio cerrojo(d);
    ApartarOtras(d, p);
    // Appended to, each line at the end of the file whoever wrote before it:
    // where the file system cannot lock, a second run empties the record and
    // writes into it beside the first, and neither overwrites the other's lines.
    const int fd = ::open(r.ruta_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "trvx: warning: no run record: cannot open %s: %s\n", r.ruta_.c_str(),
                     std::strerror(errno));
        return r;
    }
    const int e = Bloquear(fd, LOCK_EX | LOCK_NB);
    if (e == EWOULDBLOCK) {
        const std::string texto = LeerDescriptor(fd);
        ::close(fd);
        throw ErrorFatal("", d + " is in use by another trvx run (" + QuienDe(texto, r.ruta_) + ")");
    }
    if (e != 0) {
        r.sinCerrojo_ = std::string("the file system refused it: ") + std::strerror(e);
        if (!SinSoporte(e)) r.sinCerrojo_ = std::string("it failed: ") + std::strerror(e);
        std::fprintf(stderr,
                     "trvx: warning: cannot lock %s (%s); a second run of this directory will not be stopped\n",
                     r.ruta_.c_str(), r.sinCerrojo_.c_str());
    }
    if (::ftruncate(fd, 0) != 0) {
        const std::string razon = std::strerror(errno);
        ::close(fd);
        throw ErrorFatal("", "cannot empty the run record " + r.ruta_ + ": " + razon);
    }
    r.fd_ = fd;
    return r;
}

RegistroCorrida::RegistroCorrida(RegistroCorrida&& otro) noexcept
    : fd_(otro.fd_), ruta_(std::move(otro.ruta_)), sinCerrojo_(std::move(otro.sinCerrojo_)), avisado_(otro.avisado_) {
    otro.fd_ = -1;
}

RegistroCorrida::~RegistroCorrida() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TextoCabecera(const CabeceraRegistro& c, const std::string& sinCerrojo) {
    std::string t = "trvx run record 1\n";
    t += "command: " + c.orden + "\n";
    t += "version: " + c.version + "\n";
    t += "kernel: " + c.nucleo + "\n";
    t += "host: " + Anfitrion() + "\n";
    t += "pid: " + std::to_string(::getpid()) + "\n";
    t += "started: " + Ahora() + "\n";
    t += "part: " + c.parte + "\n";
    if (!sinCerrojo.empty()) t += "lock: none, " + sinCerrojo + "\n";
    t += "NumProcesos: " + std::to_string(c.numProcesos) + "\n";
    return t + "inputs:\n" + c.huella + "end";
}

void RegistroCorrida::Empezar(const CabeceraRegistro& c) { Anadir(TextoCabecera(c, sinCerrojo_)); }

void RegistroCorrida::SoltarEnHijo() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RegistroCorrida::Anadir(const std::string& linea) {
    if (fd_ < 0) return;
    const std::string t = linea + "\n";
    const ssize_t n = ::write(fd_, t.data(), t.size());
    if (n != static_cast<ssize_t>(t.size()) && !avisado_) {
        avisado_ = true;
        std::fprintf(stderr, "trvx: warning: cannot write the run record %s: %s\n", ruta_.c_str(),
                     n < 0 ? std::strerror(errno) : "a short write");
    }
}

std::vector<RegistroEnDirectorio> RegistrosDe(const std::string& dir) {
    const std::string d = dir.empty() ? "./" : dir;
    std::vector<RegistroEnDirectorio> r;
    CerrojoDirectorio cerrojo(d);
    DIR* dd = ::opendir(d.c_str());
    if (!dd) return r;
    while (const dirent* e = ::readdir(dd)) {
        const std::string nombre = e->d_name;
        if (const auto p = ParteDeNombre(nombre)) r.push_back({nombre, *p, false, ""});
    }
    ::closedir(dd);
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
        return std::tie(a.parte.numPartes, a.parte.parte, a.nombre) < std::tie(b.parte.numPartes, b.parte.parte, b.nombre);
    });
    for (auto& x : r) {
        const std::string ruta = d + x.nombre;
        struct stat st {};
        if (::lstat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw ErrorFatal("", "run record " + ruta + " is not a regular file");
        const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) throw ErrorFatal("", "cannot read run record " + ruta + ": " + std::strerror(errno));
        x.enUso = EnUso(fd);
        x.texto = LeerDescriptor(fd);
        ::close(fd);
    }
    return r;
}

}  // namespace trvx
