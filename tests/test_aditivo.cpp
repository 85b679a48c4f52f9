// p_add's draws and sweeps: the generator and the drawing rule against a copy
// written here from their documentation, and T_b(v, g) of both variables of
// a pair against a count made here from study files relabelled by that rule;
// the same figures whatever the number of threads; a pair whose model has
// no fit gets no figures, and says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Apoyo.h"
#include "datos/AlmacenGenotipos.h"
#include "permutaciones/Aditivo.h"
#include "reetiquetado_apoyo.h"

namespace {

using namespace trvx::apoyo;
using trvx::prueba::Estudio;
using trvx::prueba::LecturaCompaneros;

// The starting state for seed S, draw b, study s and pair (v1, v2). The products wrap modulo 2^64.
// Each argument has a multiplier of its own, so the order of the pair matters: (2, 7) and (7, 2)
// start different streams.
trvx::prueba::SplitMix64Documentado Documentado(std::uint64_t S, std::uint64_t b, std::uint64_t s, std::uint64_t v1,
                                                 std::uint64_t v2) {
    return trvx::prueba::SplitMix64Documentado((S * 0x9E3779B97F4A7C15ULL) ^ (b * 0xBF58476D1CE4E5B9ULL) ^
                                               (s * 0x94D049BB133111EBULL) ^ (v1 * 0xD1B54A32D192ED03ULL) ^
                                               (v2 * 0xA0761D6478BD642FULL) ^ 0x2545F4914F6CDD1DULL);
}

// The documented rule: each individual in turn a case when u < p, the whole
// study again until it holds `casos` cases. The labels and the tries made.
std::vector<bool> Sortear(const std::vector<double>& p, std::int64_t casos, trvx::prueba::SplitMix64Documentado g,
                          int& intentos) {
    std::vector<bool> caso(p.size());
    // A new try goes on with the same generator, without seeding it again, and each try uses
    // exactly p.size() numbers, even once it holds too many cases. Labels agree with the program's
    // only if both keep to this. `casos` must be reachable, or the loop does not end.
    for (intentos = 1;; ++intentos) {
        std::int64_t n = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            // The top 53 bits over 2^53, moved up by half a step: the smallest u is 2^-54, not 0,
            // so an individual with p = 0 is not made a case.
            const double u = (static_cast<double>(g.Siguiente() >> 11) + 0.5) / 9007199254740992.0;
            caso[i] = u < p[i];
            n += caso[i];
        }
        if (n == casos) return caso;
    }
}

std::vector<Estudio> Generar(int estudios, int variables, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    std::vector<Estudio> r;
    for (int s = 0; s < estudios; ++s) {
        // A braced list is evaluated from left to right, so the cases are drawn from `azar` before
        // the controls and a seed gives the same studies each time.
        Estudio e{MatrizAleatoria(azar, variables, 70, 0.05, 0.03), MatrizAleatoria(azar, variables, 67, 0.05, 0.03)};
        // The column is 7 in the first study and 8 in the second, so positions among the
        // individuals with data differ from the file's columns after it, and a mix-up of the two
        // shows.
        for (Matriz* m : {&e.F, &e.C})  // one individual missing everywhere in each group
            for (auto& fila : *m) fila[static_cast<std::size_t>(7 + s)] = '0';
        r.push_back(e);
    }
    return r;
}

trvx::AlmacenGenotipos Tablas(const std::vector<Estudio>& estudios) { return trvx::prueba::TablasDe(estudios); }

// The individuals of a study with some code other than 0: (group, column),
// cases first, in file order.
std::vector<std::pair<int, std::size_t>> ConDatos(const Estudio& e) {
    // The position in this list is the index used by the model's probabilities and by the drawn
    // labels; the pair says where that individual is in the files. In the first study column 7 is
    // left out, so the columns after it move down by at least one.
    std::vector<std::pair<int, std::size_t>> r;
    for (int grupo = 0; grupo < 2; ++grupo) {
        const Matriz& m = grupo == 0 ? e.F : e.C;
        for (std::size_t j = 0; j < m[0].size(); ++j) {
            bool datos = false;
            for (const std::string& fila : m) datos = datos || fila[j] != '0';
            if (datos) r.emplace_back(grupo, j);
        }
    }
    return r;
}

using trvx::prueba::Z2Documentado;

// max over u != v, h of min over studies of Z2(v g, u h), each study's cases
// those `caso` labels; NaN when no pair has a number in every study.
double T(const std::vector<Estudio>& e, const std::vector<std::vector<bool>>& caso, int v, int g, double k) {
    // The first study's sizes serve for all, as in LecturaCompaneros. They still hold after
    // relabelling, because a draw keeps the number of cases.
    const auto T1 = static_cast<double>(e[0].F[0].size()), T2 = static_cast<double>(e[0].C[0].size());
    const int V = static_cast<int>(e[0].F.size());
    double mayor = NAN;
    for (int u = 1; u <= V; ++u)
        for (int h = 1; h <= 3 && u != v; ++h) {
            double minimo = INFINITY;
            for (std::size_t s = 0; s < e.size(); ++s) {
                double n[2][2] = {};  // [case][carrier or missing]
                const std::size_t nF = e[s].F[0].size();
                // q runs over the cases' columns and then the controls', the order of `caso`; j is
                // the column in its own matrix.
                for (std::size_t q = 0; q < nF + e[s].C[0].size(); ++q) {
                    const Matriz& m = q < nF ? e[s].F : e[s].C;
                    const std::size_t j = q < nF ? q : q - nF;
                    const char a = m[static_cast<std::size_t>(v - 1)][j], b = m[static_cast<std::size_t>(u - 1)][j];
                    // Index 0 is the group of the cases and 1 that of the controls, in spite of
                    // the name.
                    const int esCaso = caso[s][q] ? 0 : 1;
                    n[esCaso][0] += a - '0' == g && b - '0' == h;
                    n[esCaso][1] += a == '0' || b == '0';
                }
                const double z2 = Z2Documentado(T1, T2, n[0][0], n[1][0], k, n[0][1], n[1][1]);
                // A NaN in one study must stay, and std::min alone would keep or lose it depending
                // on the order of its arguments. It arises with k = 0 and an empty cell: for A =
                // 0, log 0 is -inf and the standard error is inf, and their quotient is NaN.
                minimo = std::isnan(z2) || std::isnan(minimo) ? NAN : std::min(minimo, z2);
            }
            // A comparison with NaN is false, so the first number found has to be let in by the
            // isnan test.
            if (!std::isnan(minimo) && (std::isnan(mayor) || minimo > mayor)) mayor = minimo;
        }
    return mayor;
}

// Equal to the last bit, with no tolerance; any two NaN count as equal, whatever their bits.
bool Iguales(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

TEST(AditivoPiezas, TheGeneratorIsSplitMix64FromTheDocumentedState) {
    // Columns S, b, s, v1, v2. All zero leaves the constant alone, a single 1 shows each
    // multiplier by itself, so that two swapped arguments are noticed, and ~0 makes the product
    // wrap.
    const std::uint64_t estados[][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0},
                                        {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}, {7, 199, 2, 100, 4000}, {~0ULL, 19, 3, 1, 3}};
    for (const auto& e : estados) {
        trvx::SplitMix64 g = trvx::GeneradorAditivo(e[0], e[1], e[2], e[3], e[4]);
        auto d = Documentado(e[0], e[1], e[2], e[3], e[4]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g.Siguiente(), d.Siguiente()) << e[0] << " " << e[1] << " " << e[3];
    }
}

TEST(Aditivo, EachDrawIsTheDocumentedRuleOnTheFittedProbabilities) {
    const auto estudios = Generar(2, 9, 4);
    const auto tablas = Tablas(estudios);
    std::vector<trvx::ListaEstudio> listas;
    for (std::size_t s = 0; s < 2; ++s) listas.push_back(trvx::ListarEstudio(tablas.pF[s], tablas.pC[s]));
    const auto modelo = trvx::AjustarModeloAditivo(tablas, listas, 2, 7);
    ASSERT_TRUE(modelo.razon.empty()) << modelo.razon;
    // Draws that needed a second try, out of 12: without some of them the rule of starting the
    // study again would go untested.
    int masDeUno = 0;
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& m = modelo.estudios[s];
        ASSERT_EQ(m.p.size(), ConDatos(estudios[s]).size());
        EXPECT_EQ(m.casos, 69);  // 70 cases, one of them missing everywhere
        for (std::uint64_t b = 1; b <= 6; ++b) {
            int intentos = 0;
            const auto esperado = Sortear(m.p, m.casos, Documentado(11, b, s + 1, 2, 7), intentos);
            std::vector<char> caso;
            // The generator takes the study's number from 1, hence s + 1. The value returned is
            // the accepted try counted from 0, while `intentos` counts from 1.
            const std::int32_t i = trvx::SortearEstudioAditivo(m, trvx::GeneradorAditivo(11, b, s + 1, 2, 7), &caso);
            EXPECT_EQ(i + 1, intentos) << "study " << s + 1 << ", draw " << b;
            ASSERT_EQ(caso.size(), esperado.size());
            for (std::size_t q = 0; q < caso.size(); ++q) EXPECT_EQ(caso[q] != 0, esperado[q]) << q;
            masDeUno += intentos > 1;
        }
    }
    EXPECT_GT(masDeUno, 3) << "the draws hardly ever try again";
}

TEST(Aditivo, EachFigureIsTheStrongestPairOfTheVariableUnderTheDrawnLabels) {
    const std::uint64_t S = 5;
    const std::int32_t N = 3;
    // With k = 0 empty cells give NaN, so the rule that drops a pair without a number in some
    // study is tested too.
    for (const double k : {0.5, 0.0}) {
        // More variables than two blocks of the kernels (16).
        const auto estudios = Generar(2, 37, 8);
        const auto tablas = Tablas(estudios);
        // The first and the last variable are among them. Variable 16 is in two pairs, once second
        // and once first, and its figures are checked in each, since the labels are drawn per
        // pair.
        const std::vector<std::array<std::int32_t, 2>> pares = {{1, 16}, {5, 37}, {16, 23}};
        const auto r = trvx::CalcularAditivo(LecturaCompaneros(tablas, k), pares, N, S, 3);
        ASSERT_EQ(r.size(), pares.size());
        std::vector<trvx::ListaEstudio> listas;
        for (std::size_t s = 0; s < 2; ++s) listas.push_back(trvx::ListarEstudio(tablas.pF[s], tablas.pC[s]));
        for (std::size_t i = 0; i < pares.size(); ++i) {
            const auto [v1, v2] = pares[i];
            ASSERT_EQ(r[i].v1, v1);
            ASSERT_EQ(r[i].v2, v2);
            ASSERT_TRUE(r[i].razon.empty()) << r[i].razon;
            ASSERT_EQ(r[i].maximos.size(), static_cast<std::size_t>(6 * N));
            // The probabilities are the program's own fit; what the count checks is the drawing
            // and the sweep that follow from them.
            const auto modelo = trvx::AjustarModeloAditivo(tablas, listas, v1, v2);
            for (int b = 1; b <= N; ++b) {
                // Draw b's labels over each study's individuals, F's then C's.
                std::vector<std::vector<bool>> caso(2);
                for (std::size_t s = 0; s < 2; ++s) {
                    const std::size_t nF = estudios[s].F[0].size();
                    caso[s].assign(nF + estudios[s].C[0].size(), false);
                    for (std::size_t q = 0; q < nF; ++q) caso[s][q] = true;  // those missing everywhere stay
                    int intentos = 0;
                    const auto sorteo = Sortear(modelo.estudios[s].p, modelo.estudios[s].casos,
                                                Documentado(S, static_cast<std::uint64_t>(b), s + 1,
                                                            static_cast<std::uint64_t>(v1), static_cast<std::uint64_t>(v2)),
                                                intentos);
                    // From the position among individuals with data to the index in `caso`: with
                    // 70 cases, a control in column 8 has index 78. Individuals missing everywhere
                    // are not in the list and keep the label of their own group.
                    const auto quienes = ConDatos(estudios[s]);
                    for (std::size_t x = 0; x < quienes.size(); ++x)
                        caso[s][(quienes[x].first == 0 ? 0 : nF) + quienes[x].second] = sorteo[x];
                }
                for (int m = 0; m < 2; ++m)
                    for (int g = 1; g <= 3; ++g) {
                        // The draw varies fastest, then the genotype, then the member of the pair:
                        // with N = 3, the second member (m = 1), g = 2 and b = 3 are at (3 + 1) *
                        // 3 + 2 = 14 of 18.
                        const double x = r[i].maximos[static_cast<std::size_t>((3 * m + g - 1) * N + b - 1)];
                        const double y = T(estudios, caso, pares[i][static_cast<std::size_t>(m)], g, k);
                        EXPECT_TRUE(Iguales(x, y)) << "k " << k << " pair " << v1 << "x" << v2 << " member " << m + 1
                                                   << " g " << g << " b " << b << ": " << x << " against " << y;
                    }
            }
        }
    }
}

TEST(Aditivo, OneThreadAndManyGiveTheSameFigures) {
    const auto estudios = Generar(3, 21, 2);
    const auto tablas = Tablas(estudios);
    const std::vector<std::array<std::int32_t, 2>> pares = {{1, 2}, {3, 21}, {4, 9}, {9, 20}};
    const auto uno = trvx::CalcularAditivo(LecturaCompaneros(tablas, 0.5), pares, 9, 77, 1);
    std::uint64_t ultimo = 0, total = 0;
    const auto muchos =
        trvx::CalcularAditivo(LecturaCompaneros(tablas, 0.5), pares, 9, 77, 16, [&](std::uint64_t h, std::uint64_t n) {
            ultimo = h;
            total = n;
        });
    ASSERT_EQ(uno.size(), muchos.size());
    for (std::size_t i = 0; i < uno.size(); ++i) {
        EXPECT_EQ(uno[i].razon, muchos[i].razon);
        ASSERT_EQ(uno[i].maximos.size(), muchos[i].maximos.size());
        // Compared bit for bit, so a figure that depended on how the work was shared among threads
        // would show.
        for (std::size_t j = 0; j < uno[i].maximos.size(); ++j)
            EXPECT_TRUE(Iguales(uno[i].maximos[j], muchos[i].maximos[j])) << i << " at " << j;
    }
    // Progress counts one step for each pair, member and draw: 4 * 2 * 9 = 72. The last call must
    // report them all.
    EXPECT_EQ(total, 4u * 2 * 9);
    EXPECT_EQ(ultimo, total);
}

TEST(Aditivo, APairWhoseModelHasNoFitGetsNoFiguresAndItsReason) {
    // Variables 1 and 2: codes (1, 1) only in controls, (2, 2) only in
    // cases, (1, 2) and (2, 1) in both: no level pure, the additive model
    // separated. Variable 3 is noise.
    Estudio e{Matriz(3), Matriz(3)};
    const auto poner = [](Matriz& m, char a, char b, char c) {
        m[0] += a;
        m[1] += b;
        m[2] += c;
    };
    // The number of 2s in variables 1 and 2 is 0 for the code found only in controls, 2 for the
    // one found only in cases and 1 for the mixed ones. Main effects can therefore follow it
    // without limit, and the probabilities go to 0 and 1. Odd turns put the mixed codes in cases
    // and even ones in controls, so each group ends with 10 + 5 + 5 = 20 individuals.
    for (int i = 0; i < 10; ++i) {
        poner(e.F, '2', '2', "123"[i % 3]);
        poner(e.C, '1', '1', "123"[i % 3]);
        poner(i % 2 ? e.F : e.C, '1', '2', "123"[(i + 1) % 3]);
        poner(i % 2 ? e.F : e.C, '2', '1', "123"[(i + 2) % 3]);
    }
    const auto tablas = Tablas({e});
    // Pair (1, 3) shares variable 1 and the data but has a fit, which shows that the refusal
    // belongs to the pair and leaves the others their figures.
    const auto r = trvx::CalcularAditivo(LecturaCompaneros(tablas, 0.5), {{1, 2}, {1, 3}}, 19, 1, 2);
    EXPECT_EQ(r[0].razon,
              "the main-effects fit of study 1 separates its cases from its controls (fitted probabilities reach 0 or 1)");
    // A pair without a fit has an empty list, not one filled with NaN.
    EXPECT_TRUE(r[0].maximos.empty());
    EXPECT_TRUE(r[1].razon.empty()) << r[1].razon;
    EXPECT_EQ(r[1].maximos.size(), 6u * 19);
}

}  // namespace
