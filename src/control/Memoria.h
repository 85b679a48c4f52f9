#pragma once
// How much memory the process may use, and the checks made before a count
// read from the input decides the size of a table.
//
// Sizes are computed with saturating arithmetic: a product or sum that does
// not fit in 64 bits is the largest value, which no machine has, so an
// absurd count is rejected instead of wrapping round to a small allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace trvx {

inline constexpr std::uint64_t kSinLimite = UINT64_MAX;

std::uint64_t MultiplicarSaturado(std::uint64_t a, std::uint64_t b);
std::uint64_t SumarSaturado(std::uint64_t a, std::uint64_t b);

// The most memory this process may use: the smallest of the physical memory,
// the soft limits on address space and data segment, and the memory limits
// of the process's control group and the groups above it, where set.
// `origen` names which of them it is.
struct LimiteMemoria {
    std::uint64_t bytes = kSinLimite;
    const char* origen = "";
};
LimiteMemoria MemoriaUtilizable();

// A control group's memory limit file as written by the system ("max", or a
// number of bytes, a value from 2^62 up meaning none): the bytes, or
// kSinLimite when there is no limit.
std::uint64_t LeerLimiteGrupoControl(std::string_view texto);

// Throws ErrorFatal (fixed message `mensaje`, possibly empty) when `bytes`
// exceed what the process may use; the detail reads "<que> need(s) N bytes,
// more than the M bytes this process may use (<origen>)". `que` names
// the tables, in the plural.
void ComprobarMemoria(const std::string& mensaje, const std::string& que, std::uint64_t bytes);

// An allocation that depends on the input failed: throws ErrorFatal with
// the detail "not enough memory for <para>, N bytes".
[[noreturn]] void FaltaMemoria(const std::string& mensaje, const std::string& para, std::uint64_t bytes);

// Zeroed memory for a table, 64-byte aligned; nullptr when it cannot be
// had. Freed with LiberarTabla and the same `bytes`. From 4 MiB up it is
// mapped from the system, 2 MiB aligned, with huge pages asked for where
// the system gives them on request: its pages are zeroed by the system as
// they are first written, by the threads that fill the table rather than
// all at once by the caller, a fork copies a page table entry per page, and
// the scan streams the tables through fewer translations.
void* ReservarTabla(std::size_t bytes);
void LiberarTabla(void* p, std::size_t bytes);

// The deleter of a table from ReservarTabla, with its bytes.
template <class T>
struct LiberadorTabla {
    std::size_t bytes = 0;
    void operator()(T* p) const { LiberarTabla(p, bytes); }
};

template <class T>
using TablaReservada = std::unique_ptr<T[], LiberadorTabla<T>>;

// ReservarTabla(bytes) owned, as T; throws std::bad_alloc when it cannot be had.
template <class T>
TablaReservada<T> ReservarTablaDe(std::size_t bytes) {
    void* p = ReservarTabla(bytes);
    if (!p) throw std::bad_alloc();
    return TablaReservada<T>(static_cast<T*>(p), LiberadorTabla<T>{bytes});
}

// Last resort of the top-level handlers (the entry point, a worker process
// when `trabajador` > 0) for an allocation failure no site reported: says so
// on standard error, with the memory the process may use.
void InformarFaltaMemoria(const std::bad_alloc& e, int trabajador = 0);

}  // namespace trvx
