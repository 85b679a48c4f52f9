// The 512-bit block kernel with the AVX-512BW popcount: bit counts of the
// bytes from a nibble table (vpshufb), added up in bytes for up to 31 words,
// then widened to 32-bit lane sums.
#include <cstddef>
#include <cstdint>

#include "escaneo/nucleos/NucleoBloque.h"

#if defined(__x86_64__)

#pragma GCC target("avx512f,avx512bw")
#include "escaneo/nucleos/NucleoBloque512.h"

namespace trvx {

namespace {

// Bit counts of 0..15, four bytes a word, low byte first, in every 128-bit
// lane.
inline __m512i TablaNibbles() { return _mm512_set4_epi32(0x04030302, 0x03020201, 0x03020201, 0x02010100); }

struct PopBytes {
    static constexpr std::size_t kTramo = 31;  // 31 words of at most 8 bits per byte stay below 256
    static constexpr bool kNibbles = true;
    static __m512i ContarNibbles(__m512i bajo, __m512i alto) {
        const __m512i tabla = TablaNibbles();
        return _mm512_add_epi8(_mm512_shuffle_epi8(tabla, bajo), _mm512_shuffle_epi8(tabla, alto));
    }
    static __m512i Contar(__m512i x) {
        const __m512i nibble = _mm512_set1_epi8(0x0f);
        return ContarNibbles(_mm512_and_si512(x, nibble), _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble));
    }
    static __m512i Sumar(__m512i a, __m512i x) { return _mm512_add_epi8(a, x); }
    static __m512i Ensanchar(__m512i a) {
        return _mm512_madd_epi16(_mm512_maddubs_epi16(a, _mm512_set1_epi8(1)), _mm512_set1_epi16(1));
    }
};

// The VPOPCNTDQ version's whole-word policy with the counts of PopBytes
// widened at once.
struct CuentaBytes {
    static __m512i Contar(__m512i x) { return PopBytes::Ensanchar(PopBytes::Contar(x)); }
};

}  // namespace

void ContarBloqueAvx512BwPalabras(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                                  SalidaBloque& s) {
    ContarBloque512<PopPalabras<CuentaBytes>>(f, c, R, criba, s);
}

void ContarBloqueAvx512Bw(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                          SalidaBloque& s) {
    ContarBloque512<PopBytes>(f, c, R, criba, s);
}

void ContarPrefijosAvx512Bw(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                            const ParametrosCriba& criba, SalidaPrefijos& s) {
    ContarPrefijos512<PopBytes>(lados, validos, n, R, criba, s);
}

void CribarBloqueAvx512Bw(const ParametrosCriba& criba, int celdas, SalidaBloque& s) {
    CribarCeldas512(criba, celdas, s);
}

}  // namespace trvx

#endif
