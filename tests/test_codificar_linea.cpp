// The word-at-a-time coder of study lines against the plain rule, one
// character at a time: a digit gives its value, any other byte is missing,
// codes 4..9 lie in no plane, short lines are padded with missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "datos/CodificarLinea.h"
#include "datos/TablaGenotipos.h"

namespace {

using trvx::PalabrasCodigos;
using trvx::TablaGenotipos;

int CodigoSegunRegla(unsigned char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

// Planes of one line as the per-character rule sets them.
struct PlanosEsperados {
    std::vector<std::uint64_t> plano[4];
    bool otros = false;
};

PlanosEsperados CodificarSegunRegla(const std::string& linea, std::int64_t n) {
    PlanosEsperados e;
    const std::size_t palabras = static_cast<std::size_t>((n + 63) / 64);
    for (auto& p : e.plano) p.assign(palabras, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const int codigo = k < linea.size() ? CodigoSegunRegla(static_cast<unsigned char>(linea[k])) : 0;
        if (codigo <= 3)
            e.plano[codigo][k / 64] |= std::uint64_t{1} << (k % 64);
        else
            e.otros = true;
    }
    return e;
}

// Lines drawn from all 256 byte values, or from digits 0..3 only (so that
// tables without other codes are covered too).
std::string LineaAleatoria(std::mt19937_64& gen, std::size_t largo, bool soloGenotipos) {
    std::string s(largo, '\0');
    for (char& c : s)
        c = soloGenotipos ? static_cast<char>('0' + gen() % 4) : static_cast<char>(gen() % 256);
    return s;
}

void EsperarIguales(const PalabrasCodigos& a, const PalabrasCodigos& b, const std::string& que) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.plano[c], b.plano[c]) << que << " plane " << c;
    EXPECT_EQ(a.otros, b.otros) << que;
}

TEST(CodificarLinea, BlockCodersAgreeWithTheRuleOnEveryByteValue) {
    std::vector<std::string> bloques;
    for (int b = 0; b < 4; ++b) {  // every byte value once, 64 per block
        std::string s(64, '\0');
        for (int i = 0; i < 64; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(b * 64 + i);
        bloques.push_back(s);
    }
    std::mt19937_64 gen(11);
    for (int r = 0; r < 200; ++r) bloques.push_back(LineaAleatoria(gen, 64, r % 2 == 0));
    for (const std::string& s : bloques) {
        const PlanosEsperados e = CodificarSegunRegla(s, 64);
        PalabrasCodigos regla{{e.plano[0][0], e.plano[1][0], e.plano[2][0], e.plano[3][0]}, 0};
        for (unsigned i = 0; i < 64; ++i)
            if (CodigoSegunRegla(static_cast<unsigned char>(s[i])) >= 4) regla.otros |= std::uint64_t{1} << i;
        EsperarIguales(trvx::CodificarBloqueEscalar(s.data()), regla, "portable");
        if (trvx::HayCodificacionSse2()) EsperarIguales(trvx::CodificarBloqueSse2(s.data()), regla, "16-byte");
    }
}

TEST(CodificarLinea, TablesMatchTheRuleForLinesOfAnyLength) {
    std::mt19937_64 gen(5);
    for (std::int64_t n : {1, 7, 63, 64, 65, 127, 128, 129, 233, 500}) {
        for (int r = 0; r < 40; ++r) {
            // Shorter than, as long as and longer than the individual count.
            const std::size_t largo = static_cast<std::size_t>(gen() % static_cast<std::uint64_t>(2 * n + 70));
            const bool soloGenotipos = r % 3 == 0;
            const std::string linea = LineaAleatoria(gen, largo, soloGenotipos);
            TablaGenotipos t(2, n);
            t.RellenarVariable(1, std::string(static_cast<std::size_t>(n), '7'));  // refilled below
            TablaGenotipos u(1, n);
            u.RellenarVariable(1, linea);
            t.RellenarVariable(1, linea);
            const PlanosEsperados e = CodificarSegunRegla(linea, n);
            for (int c = 0; c < 4; ++c)
                for (std::size_t w = 0; w < t.Palabras(); ++w) {
                    EXPECT_EQ(u.Plano(1, c)[w], e.plano[c][w]) << "n " << n << " length " << largo;
                    EXPECT_EQ(t.Plano(1, c)[w], e.plano[c][w]) << "refilled, n " << n << " length " << largo;
                }
            EXPECT_EQ(u.TieneOtrosCodigos(), e.otros) << "n " << n << " length " << largo;
            EXPECT_TRUE(t.TieneOtrosCodigos());  // once set, it stays set
        }
    }
}

}  // namespace
