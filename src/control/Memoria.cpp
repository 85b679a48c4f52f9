/*
 * Finds the tightest memory limit on the process, refuses sizes above it, and allocates and frees
 * the large tables. MemoriaUtilizable starts from no limit and lets each source lower it through
 * Acotar; ComprobarMemoria compares a size with the result before anything is allocated.
 * ReservarTabla chooses between the heap and a direct mapping by size alone, and LiberarTabla
 * repeats that choice, so both must be given the same byte count.
 */
#include "control/Memoria.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "control/ErrorFatal.h"

namespace trvx {

std::uint64_t MultiplicarSaturado(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? kSinLimite : r;
}

std::uint64_t SumarSaturado(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? kSinLimite : r;
}

namespace {

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;

// Under AddressSanitizer every table comes from the allocator, which it
// watches.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapeable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapeable = false;
#else
constexpr bool kMapeable = true;
#endif
#else
constexpr bool kMapeable = true;
#endif

bool Mapeada(std::size_t bytes) { return kMapeable && bytes >= 2 * kPaginaGrande; }

// Rounds up to whole 2 MiB pages: 5 MiB becomes 6 MiB.
std::size_t EnPaginasGrandes(std::size_t bytes) { return (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande; }

}  // namespace

void* ReservarTabla(std::size_t bytes) {
    // Leaves room for the rounding up and for the extra page mapped below, so neither sum can wrap
    // round.
    if (bytes > SIZE_MAX - 2 * kPaginaGrande) return nullptr;
    if (!Mapeada(bytes)) {
        // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128.
        const std::size_t tam = (bytes + 63) / 64 * 64;
        void* p = std::aligned_alloc(64, tam);
        if (p) std::memset(p, 0, tam);
        return p;
    }
    // Mapped with room to start on a huge page boundary; the rest is given back.
    const std::size_t tam = EnPaginasGrandes(bytes);
    // An anonymous mapping already reads as zeros, so this branch has no memset; one would touch
    // all the pages at once.
    void* m = ::mmap(nullptr, tam + kPaginaGrande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const auto ini = reinterpret_cast<std::uintptr_t>(m);
    // Rounds the start up to a 2 MiB boundary. If the mapping begins 0.5 MiB past one, the first
    // 1.5 MiB are unmapped here and the last 0.5 MiB below, which leaves exactly `tam` bytes.
    const std::uintptr_t inicio = (ini + kPaginaGrande - 1) & ~(std::uintptr_t{kPaginaGrande} - 1);
    if (inicio > ini) ::munmap(m, inicio - ini);
    const std::uintptr_t fin = inicio + tam, finMapa = ini + tam + kPaginaGrande;
    if (finMapa > fin) ::munmap(reinterpret_cast<void*>(fin), finMapa - fin);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the table is the same, in small pages.
    (void)::madvise(reinterpret_cast<void*>(inicio), tam, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(inicio);
}

void LiberarTabla(void* p, std::size_t bytes) {
    if (!p) return;
    // The mapped length is recomputed from `bytes`, because only the rounded size covers the whole
    // table.
    if (Mapeada(bytes))
        ::munmap(p, EnPaginasGrandes(bytes));
    else
        std::free(p);
}

namespace {

// Only a strictly smaller limit replaces the current one, so on a tie the source tried first keeps
// its name. The pointer `origen` is stored as it is, so it must outlive the result; the callers
// pass literals.
void Acotar(LimiteMemoria& l, std::uint64_t bytes, const char* origen) {
    if (bytes < l.bytes) {
        l.bytes = bytes;
        l.origen = origen;
    }
}

// A failed query or an unlimited resource leaves the limit as it was.
void AcotarPorRecurso(LimiteMemoria& l, int recurso, const char* origen) {
    rlimit r{};
    if (::getrlimit(recurso, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
        Acotar(l, static_cast<std::uint64_t>(r.rlim_cur), origen);
}

// The first few kilobytes of a small system file; empty when it cannot be read.
std::string LeerPequeno(const std::string& ruta) {
    std::string texto;
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return texto;
    char buf[4096];
    // A single read: whatever lies beyond the buffer is not seen.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n > 0) texto.assign(buf, static_cast<std::size_t>(n));
    return texto;
}

// The memory limits of the process's control group and of every group above
// it, in either hierarchy. A group the process cannot see (as inside a
// container, whose own group is the root of what it sees) is skipped.
void AcotarPorGrupoControl(LimiteMemoria& l) {
    try {
        const std::string grupos = LeerPequeno("/proc/self/cgroup");
        std::string_view resto = grupos;
        while (!resto.empty()) {
            const std::size_t fin = resto.find('\n');
            const std::string_view linea = resto.substr(0, fin);
            resto = fin == std::string_view::npos ? std::string_view() : resto.substr(fin + 1);
            // A line has the form "4:memory:/a/b": number, controllers, path. Lines without two
            // colons are skipped.
            const std::size_t a = linea.find(':'), b = linea.find(':', a + 1);
            if (a == std::string_view::npos || b == std::string_view::npos) continue;
            // Commas on both sides let ",memory," match a whole name anywhere in a list:
            // "cpu,memory" becomes ",cpu,memory,".
            std::string controladores(1, ',');
            controladores.append(linea.substr(a + 1, b - a - 1)).push_back(',');
            // The unified hierarchy is the line with number 0 and no controllers, which leaves
            // just the two added commas.
            const bool unificada = linea.substr(0, a) == "0" && controladores == ",,";
            if (!unificada && controladores.find(",memory,") == std::string::npos) continue;
            const std::string base = unificada ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
            const char* fichero = unificada ? "/memory.max" : "/memory.limit_in_bytes";
            std::string ruta(linea.substr(b + 1));
            // Climbs from the group to the root, since a limit on any ancestor binds too: "/a/b",
            // then "/a", then the empty path, which reads the file in the base directory and ends
            // the loop.
            for (;;) {
                if (ruta == "/") ruta.clear();
                Acotar(l, LeerLimiteGrupoControl(LeerPequeno(base + ruta + fichero)),
                       "memory limit of the control group");
                if (ruta.empty()) break;
                ruta.resize(ruta.rfind('/'));
            }
        }
    } catch (...) {
        // Without memory for the paths there is no limit to learn.
    }
}

}  // namespace

std::uint64_t LeerLimiteGrupoControl(std::string_view texto) {
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) texto.remove_suffix(1);
    // Empty text is also what LeerPequeno returns for an unreadable file, so such a group sets no
    // limit.
    if (texto.empty() || texto == "max") return kSinLimite;
    std::uint64_t v = 0;
    for (char c : texto) {
        if (c < '0' || c > '9') return kSinLimite;
        // Digits too many for 64 bits stay at the largest value instead of wrapping to a small
        // limit, and then count as none.
        v = SumarSaturado(MultiplicarSaturado(v, 10), static_cast<std::uint64_t>(c - '0'));
    }
    // The first hierarchy writes the largest page-aligned signed value for
    // no limit.
    return v >= (std::uint64_t{1} << 62) ? kSinLimite : v;
}

LimiteMemoria MemoriaUtilizable() {
    LimiteMemoria l;
    // sysconf gives -1 when it has no answer; the test below then leaves physical memory out.
    const long paginas = ::sysconf(_SC_PHYS_PAGES);
    const long tamPagina = ::sysconf(_SC_PAGESIZE);
    if (paginas > 0 && tamPagina > 0)
        Acotar(l, MultiplicarSaturado(static_cast<std::uint64_t>(paginas), static_cast<std::uint64_t>(tamPagina)),
               "physical memory");
    AcotarPorRecurso(l, RLIMIT_AS, "limit on address space");
    AcotarPorRecurso(l, RLIMIT_DATA, "limit on data segment");
    AcotarPorGrupoControl(l);
    return l;
}

void ComprobarMemoria(const std::string& mensaje, const std::string& que, std::uint64_t bytes) {
    const LimiteMemoria l = MemoriaUtilizable();
    // A size equal to the limit passes. When no limit was found, every size passes, even a
    // saturated one.
    if (bytes <= l.bytes) return;
    const std::string necesidad = bytes == kSinLimite ? "more than 2^64 - 1" : std::to_string(bytes);
    throw ErrorFatal(mensaje, que + " need " + necesidad + " bytes, more than the " + std::to_string(l.bytes) +
                                  " bytes this process may use (" + std::string(l.origen) + ")");
}

void FaltaMemoria(const std::string& mensaje, const std::string& para, std::uint64_t bytes) {
    throw ErrorFatal(mensaje, "not enough memory for " + para + ", " + std::to_string(bytes) + " bytes");
}

void InformarFaltaMemoria(const std::bad_alloc&, int trabajador) {
    // No allocation here: the heap may be exhausted.
    const LimiteMemoria l = MemoriaUtilizable();
    // Pushes out buffered output first, so that it precedes the error message.
    std::fflush(stdout);
    char quien[32] = "";
    if (trabajador > 0) std::snprintf(quien, sizeof quien, "worker %d: ", trabajador);
    if (l.bytes == kSinLimite)
        std::fprintf(stderr, "trvx: %snot enough memory: an allocation failed\n", quien);
    else
        std::fprintf(stderr, "trvx: %snot enough memory: an allocation failed (this process may use %llu bytes)\n",
                     quien, static_cast<unsigned long long>(l.bytes));
}

}  // namespace trvx
