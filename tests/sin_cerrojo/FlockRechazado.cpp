// A file system that cannot lock, for the tests: loaded into trvx with
// LD_PRELOAD, this flock refuses every lock as such a file system does
// (a cluster file system mounted without locks, old NFS). The refusal is
// ENOLCK, or the one TRVX_PRUEBA_FLOCK names: ENOSYS, ENOLCK or EOPNOTSUPP.
// Any other name ends the process at its first lock, so that a test that
// misnames it fails instead of testing another refusal.
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Rechazo() {
    const char* nombre = std::getenv("TRVX_PRUEBA_FLOCK");
    if (!nombre || std::strcmp(nombre, "ENOLCK") == 0) return ENOLCK;
    if (std::strcmp(nombre, "ENOSYS") == 0) return ENOSYS;
    if (std::strcmp(nombre, "EOPNOTSUPP") == 0) return EOPNOTSUPP;
    std::fprintf(stderr, "FlockRechazado: TRVX_PRUEBA_FLOCK=%s is not ENOSYS, ENOLCK or EOPNOTSUPP\n", nombre);
    std::abort();
}

}  // namespace

extern "C" int flock(int, int) noexcept {
    errno = Rechazo();
    return -1;
}
