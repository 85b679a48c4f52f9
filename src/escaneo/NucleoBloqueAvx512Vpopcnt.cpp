// The 512-bit block kernel with the AVX-512 VPOPCNTDQ popcount: one
// instruction counts the bits of every 32-bit lane.
#include <cstddef>
#include <cstdint>

#include "escaneo/NucleoBloque.h"

#if defined(__x86_64__)

#pragma GCC target("avx512f,avx512bw,avx512vpopcntdq")
#include "escaneo/NucleoBloque512.h"

namespace trvx {

namespace {

struct PopPalabras {
    static constexpr std::size_t kTramo = std::size_t{1} << 40;  // 32-bit sums never overflow
    static constexpr bool kNibbles = false;
    static __m512i ContarNibbles(__m512i bajo, __m512i alto) { return Contar(_mm512_or_si512(bajo, alto)); }
    static __m512i Contar(__m512i x) { return _mm512_popcnt_epi32(x); }
    static __m512i Sumar(__m512i a, __m512i x) { return _mm512_add_epi32(a, x); }
    static __m512i Ensanchar(__m512i a) { return a; }
};

}  // namespace

void ContarBloqueAvx512Vpopcnt(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                               SalidaBloque& s) {
    ContarBloque512<PopPalabras>(f, c, R, criba, s);
}

void CribarBloqueAvx512Vpopcnt(const ParametrosCriba& criba, int celdas, SalidaBloque& s) {
    CribarCeldas512(criba, celdas, s);
}

}  // namespace trvx

#endif
