// The 512-bit block kernel with the AVX-512 VPOPCNTDQ popcount: one
// instruction counts the bits of every 32-bit lane.
#include <cstddef>
#include <cstdint>

#include "escaneo/nucleos/NucleoBloque.h"

#if defined(__x86_64__)

#pragma GCC target("avx512f,avx512bw,avx512vpopcntdq")
#include "escaneo/nucleos/NucleoBloque512.h"

namespace trvx {

namespace {

struct CuentaVpopcnt {
    static __m512i Contar(__m512i x) { return _mm512_popcnt_epi32(x); }
};

}  // namespace

void ContarBloqueAvx512Vpopcnt(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                               SalidaBloque& s) {
    ContarBloque512<PopPalabras<CuentaVpopcnt>>(f, c, R, criba, s);
}

void ContarPrefijosAvx512Vpopcnt(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                            const ParametrosCriba& criba, SalidaPrefijos& s) {
    ContarPrefijos512<PopPalabras<CuentaVpopcnt>>(lados, validos, n, R, criba, s);
}

void CribarBloqueAvx512Vpopcnt(const ParametrosCriba& criba, int celdas, SalidaBloque& s) {
    CribarCeldas512(criba, celdas, s);
}

}  // namespace trvx

#endif
