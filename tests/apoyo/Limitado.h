#pragma once
// Running trvx, or a piece of code, in a child process under limits: bytes
// of address space, bytes a file may grow to, and a time after which the
// child is ended. A run that would exhaust the memory or wait forever with
// the old behaviour then fails its test instead of taking the machine down.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace trvx::apoyo {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kConAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kConAsan = true;
#else
inline constexpr bool kConAsan = false;
#endif
#else
inline constexpr bool kConAsan = false;
#endif

// For tests whose point is a limit on the address space.
#define SALTAR_CON_ASAN()                                                                                   \
    if (::trvx::apoyo::kConAsan)                                                                            \
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit this test sets, " \
                    "so the limit cannot be applied"

inline constexpr std::uint64_t kMiB = 1024 * 1024;

struct Limites {
    std::uint64_t memoria = 0;  // bytes of address space; 0: none
    std::uint64_t fichero = 0;  // largest file the child may write (a longer write fails); 0: none
    unsigned segundos = 30;     // the child is ended after this
};

// What a new user may put where an input file should be.
enum class Estorbo { kDirectorio, kTuberia, kDispositivo, kSinFinDeLinea, kEnlaceRoto };
// Puts at `ruta` (removing what was there) a directory, a named pipe, a link
// to /dev/zero, a file of `largo` characters without a line end, or a link
// that leads nowhere.
void ColocarEstorbo(const std::string& ruta, Estorbo tipo, std::size_t largo = 0);

// Runs trvx with `args` in `dir` (standard input empty) under `limites`.
Ejecucion EjecutarTrvxLimitado(const std::string& dir, const std::vector<std::string>& args, const Limites& limites);

// Runs `f` in a child under `limites`; its exit status is what `f` returns,
// or 128 + the signal that ended it.
int EnHijoLimitado(const std::function<int()>& f, const Limites& limites);

}  // namespace trvx::apoyo
