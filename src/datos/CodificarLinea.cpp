/*
 * Classifies 64 characters by comparison and packs the answers into words, bit i for character i,
 * in a portable and an SSE2 form that must agree bit for bit. Plane 0 is whatever no other mask
 * claimed, which is how non-digits come to read as missing.
 */
#include "datos/CodificarLinea.h"

#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trvx {

PalabrasCodigos CodificarBloqueEscalar(const char* bloque) {
    std::uint64_t p1 = 0, p2 = 0, p3 = 0, otros = 0;
    for (unsigned i = 0; i < 64; ++i) {
        // Unsigned wraparound turns characters below '0' into huge values, so the single test d <=
        // 9 rejects both sides of the digit range.
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(bloque[i])) - '0';
        const unsigned codigo = d * static_cast<unsigned>(d <= 9);  // non-digits read as 0
        p1 |= std::uint64_t{codigo == 1} << i;
        p2 |= std::uint64_t{codigo == 2} << i;
        p3 |= std::uint64_t{codigo == 3} << i;
        otros |= std::uint64_t{codigo >= 4} << i;
    }
    return {{~(p1 | p2 | p3 | otros), p1, p2, p3}, otros};
}

#if defined(__SSE2__)

bool HayCodificacionSse2() { return true; }

PalabrasCodigos CodificarBloqueSse2(const char* bloque) {
    const __m128i uno = _mm_set1_epi8('1'), dos = _mm_set1_epi8('2'), tres = _mm_set1_epi8('3');
    // The compare is strict, so the bound is one past '9'.
    const __m128i nueve = _mm_set1_epi8('9' + 1);
    std::uint64_t p1 = 0, p2 = 0, p3 = 0, otros = 0;
    for (unsigned k = 0; k < 4; ++k) {
        // An unaligned load, because a block may start at any address within a line.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bloque + 16 * k));
        // Signed byte compares: bytes 0x80..0xFF are negative and fall
        // below '4', so only '4'..'9' are other codes.
        const __m128i esOtro = _mm_and_si128(_mm_cmpgt_epi8(x, tres), _mm_cmplt_epi8(x, nueve));
        const unsigned desp = 16 * k;
        // Widened to 64 bits before the shift, which reaches 48; the 16 answers of k = 2 land in
        // bits 32 to 47.
        p1 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, uno)))} << desp;
        p2 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, dos)))} << desp;
        p3 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, tres)))} << desp;
        otros |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(esOtro))} << desp;
    }
    return {{~(p1 | p2 | p3 | otros), p1, p2, p3}, otros};
}

#else

bool HayCodificacionSse2() { return false; }

PalabrasCodigos CodificarBloqueSse2(const char*) {
    throw std::logic_error("the 16-byte line coder is not built for this processor");
}

#endif

}  // namespace trvx
