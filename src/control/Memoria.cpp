#include "control/Memoria.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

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

void Acotar(LimiteMemoria& l, std::uint64_t bytes, const char* origen) {
    if (bytes < l.bytes) {
        l.bytes = bytes;
        l.origen = origen;
    }
}

void AcotarPorRecurso(LimiteMemoria& l, int recurso, const char* origen) {
    rlimit r{};
    if (::getrlimit(recurso, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
        Acotar(l, static_cast<std::uint64_t>(r.rlim_cur), origen);
}

}  // namespace

LimiteMemoria MemoriaUtilizable() {
    LimiteMemoria l;
    const long paginas = ::sysconf(_SC_PHYS_PAGES);
    const long tamPagina = ::sysconf(_SC_PAGESIZE);
    if (paginas > 0 && tamPagina > 0)
        Acotar(l, MultiplicarSaturado(static_cast<std::uint64_t>(paginas), static_cast<std::uint64_t>(tamPagina)),
               "physical memory");
    AcotarPorRecurso(l, RLIMIT_AS, "limit on address space");
    AcotarPorRecurso(l, RLIMIT_DATA, "limit on data segment");
    return l;
}

void ComprobarMemoria(const std::string& mensaje, const std::string& que, std::uint64_t bytes) {
    const LimiteMemoria l = MemoriaUtilizable();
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
