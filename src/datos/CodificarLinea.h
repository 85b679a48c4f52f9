#pragma once
// Turns 64 characters of a study line into one word of each of the four bit
// planes: bit i of plane c is set when character i reads as code c. A digit
// gives its value, any other byte reads as 0 (missing); codes 4..9 are in no
// plane and are marked in `otros` instead.
#include <cstdint>

namespace trvx {

struct PalabrasCodigos {
    std::uint64_t plano[4];
    std::uint64_t otros;  // characters '4'..'9'
};

// Portable version, one character at a time without branches.
PalabrasCodigos CodificarBloqueEscalar(const char* bloque);

// True where the 16-byte vector version is built (every x86-64 processor).
bool HayCodificacionSse2();
// 16-byte compares and movemask; same words as the portable version. Only
// callable where HayCodificacionSse2() is true.
PalabrasCodigos CodificarBloqueSse2(const char* bloque);

// The version this build uses.
inline PalabrasCodigos CodificarBloque(const char* bloque) {
#if defined(__SSE2__)
    return CodificarBloqueSse2(bloque);
#else
    return CodificarBloqueEscalar(bloque);
#endif
}

}  // namespace trvx
