// The block kernels of the scan's first study against a count over
// individuals, and every version against the scalar one: random tables with
// missing codes and (in some cases) codes 4..9, individual counts that are
// and are not multiples of 32 (and one past 31 words, where byte counters
// are widened more than once), variable counts that leave a block part
// empty, prefixes of one to three variables.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Apoyo.h"
#include "banco_escaneo.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/NucleoBloque.h"
#include "escaneo/TablaEntrelazada.h"

namespace {

using namespace trvx;
using namespace trvx::prueba;

constexpr int kCarriles = TablaEntrelazada::kCarriles;

// Cells (prefix tuple p, last group g) and missing count of the prefix X
// with last variable w, individual by individual.
struct CuentaIngenua {
    std::vector<std::int32_t> celdas;
    std::int32_t faltan = 0;
};

CuentaIngenua ContarIngenuo(const apoyo::Matriz& m, const std::vector<int>& X, int w) {
    const int R = [&] {
        int r = 1;
        for (std::size_t i = 0; i < X.size(); ++i) r *= 3;
        return r;
    }();
    CuentaIngenua c;
    c.celdas.assign(static_cast<std::size_t>(3 * R), 0);
    for (std::size_t j = 0; j < m[0].size(); ++j) {
        int p = 0;
        bool dentro = true, cero = false;
        for (int v : X) {
            const int cod = m[static_cast<std::size_t>(v - 1)][j] - '0';
            cero = cero || cod == 0;
            dentro = dentro && cod >= 1 && cod <= 3;
            p = p * 3 + (cod - 1);
        }
        const int g = m[static_cast<std::size_t>(w - 1)][j] - '0';
        cero = cero || g == 0;
        if (dentro && g >= 1 && g <= 3) ++c.celdas[static_cast<std::size_t>(p * 3 + g - 1)];
        else if (cero) ++c.faltan;
    }
    return c;
}

struct CasoBloque {
    int individuos;
    double otros;  // share of codes 4..9
    int prefijo;   // variables before the last one
    double faltan = 0.1;  // share of code 0
};

// With few missing codes and no codes 4..9 the kernels derive one prefix
// row from the carriers of the last variables (the rows with 1% missing or
// none); with many the prefix's missing individuals are too many to list.
const CasoBloque kCasos[] = {
    {1, 0.0, 1},          {31, 0.0, 1},         {32, 0.05, 1},       {33, 0.0, 2},         {100, 0.05, 2},
    {233, 0.0, 1},        {233, 0.03, 1},       {227, 0.0, 3},       {300, 0.04, 3},       {1100, 0.0, 1},
    {1100, 0.02, 2},      {233, 0.0, 1, 0.01},  {227, 0.0, 2, 0.01}, {233, 0.0, 1, 0.0},   {64, 0.0, 3, 0.0},
    {1100, 0.0, 1, 0.002}, {1100, 0.0, 2, 0.0}, {100, 0.0, 1, 0.04}, {10, 0.0, 1, 0.3},
};

struct Salida {
    std::vector<std::int32_t> A, C;
    std::vector<std::uint16_t> cand;
    SalidaBloque s;
    explicit Salida(int R)
        : A(static_cast<std::size_t>(3 * R * kCarriles)),
          C(static_cast<std::size_t>(3 * R * kCarriles)),
          cand(static_cast<std::size_t>(3 * R)) {
        s.A = A.data();
        s.C = C.data();
        s.candidatos = cand.data();
    }
};

}  // namespace

namespace trvx {
void PrintTo(TipoNucleo t, std::ostream* os) { *os << NombreNucleo(t); }
}  // namespace trvx

namespace {

class NucleoBloqueVersion : public ::testing::TestWithParam<TipoNucleo> {};

TEST_P(NucleoBloqueVersion, CuentaComoElRecuentoPorIndividuoYCribaComoLaEscalar) {
    const TipoNucleo tipo = GetParam();
    if (!NucleoDisponible(tipo)) GTEST_SKIP() << "this processor does not run " << NombreNucleo(tipo);
    const NucleoBloque nucleo = NucleoDe(tipo);
    ASSERT_NE(nucleo, nullptr);
    for (const CasoBloque& caso : kCasos) {
        std::mt19937_64 azar(static_cast<unsigned>(caso.individuos * 7 + caso.prefijo));
        const int n = 37;  // the third block holds 5 variables
        const int nF = caso.individuos, nC = caso.individuos + 5;
        const apoyo::Matriz F = apoyo::MatrizAleatoria(azar, n, nF, caso.faltan, caso.otros);
        const apoyo::Matriz C = apoyo::MatrizAleatoria(azar, n, nC, caso.faltan, caso.otros);
        const TablaEntrelazada tf(TablaDe(F, nF)), tc(TablaDe(C, nC));
        ASSERT_EQ(tf.Planos(), caso.otros > 0 ? 4 : 3);
        std::uniform_int_distribution<int> var(1, n);
        std::vector<int> X(static_cast<std::size_t>(caso.prefijo));
        for (int& x : X) x = var(azar);  // repeats allowed: the counts do not care
        PrefijoBloque prefijo;
        prefijo.f.Iniciar(tf, X[0]);
        prefijo.c.Iniciar(tc, X[0]);
        for (std::size_t i = 1; i < X.size(); ++i) {
            PrefijoBloque siguiente;
            siguiente.f.Extender(prefijo.f, tf, X[i]);
            siguiente.c.Extender(prefijo.c, tc, X[i]);
            prefijo = siguiente;
        }
        const int R = prefijo.f.Filas();
        if (caso.otros == 0 && caso.faltan == 0) {
            EXPECT_EQ(prefijo.f.Lado(tf, 0).ausentes, 0) << "no individual is missing, so none is listed";
        }
        // A low threshold leaves candidates and failures in the same block;
        // a threshold of 0 screens nothing.
        for (const double umbral : {1.0, 0.0}) {
            const CriterioZ criterio(nF, nC, 0.5, umbral);
            for (std::int32_t b = 0; b < tf.NumBloques(); ++b) {
                Salida s(R), e(R);
                nucleo(prefijo.f.Lado(tf, b), prefijo.c.Lado(tc, b), R, criterio.Criba(), s.s);
                ContarBloqueEscalar(prefijo.f.Lado(tf, b), prefijo.c.Lado(tc, b), R, criterio.Criba(), e.s);
                EXPECT_EQ(s.cand, e.cand) << NombreNucleo(tipo) << " " << caso.individuos << " block " << b;
                for (int l = 0; l < kCarriles && b * kCarriles + l < n; ++l) {
                    const int w = b * kCarriles + l + 1;
                    const CuentaIngenua f = ContarIngenuo(F, X, w), c = ContarIngenuo(C, X, w);
                    const std::string donde = std::string(NombreNucleo(tipo)) + " individuals " +
                                              std::to_string(caso.individuos) + " variable " + std::to_string(w);
                    ASSERT_EQ(s.s.nulF[l], f.faltan) << donde;
                    ASSERT_EQ(s.s.nulC[l], c.faltan) << donde;
                    for (int i = 0; i < 3 * R; ++i) {
                        const std::size_t j = static_cast<std::size_t>(i * kCarriles + l);
                        ASSERT_EQ(s.A[j], f.celdas[static_cast<std::size_t>(i)]) << donde << " cell " << i;
                        ASSERT_EQ(s.C[j], c.celdas[static_cast<std::size_t>(i)]) << donde << " cell " << i;
                        const bool candidato = (s.cand[static_cast<std::size_t>(i)] >> l) & 1;
                        // The screen never drops a test that passes.
                        if (!candidato) {
                            EXPECT_NE(criterio.Calcular(s.A[j], s.s.nulF[l], s.C[j], s.s.nulC[l]), Veredicto::Pasa)
                                << donde << " cell " << i;
                        }
                        if (umbral == 0.0) {
                            EXPECT_TRUE(candidato) << donde << " cell " << i;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versiones, NucleoBloqueVersion,
                         ::testing::Values(TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw,
                                           TipoNucleo::Avx512Vpopcnt),
                         [](const ::testing::TestParamInfo<TipoNucleo>& i) {
                             return std::string(NombreNucleo(i.param));
                         });

// The block screen against CriterioZ::FallaSegura and the computed test,
// for every count of small tables and for a sample of counts of tables of
// the scan's usual size: the same verdicts, and a test it drops always fails.
TEST(CribaBloque, NuncaDescartaUnaPruebaQuePasa) {
    struct Tamano {
        int T1, T2, pasoFaltan, pasoCelda;
    };
    for (const Tamano t : {Tamano{23, 17, 1, 1}, Tamano{233, 227, 37, 3}})
        for (const double k : {0.0, 0.1, 0.5, 1.0})
            for (const double umbral : {1e-4, 1.0, 3.84, 10.83}) {
                const CriterioZ criterio(t.T1, t.T2, k, umbral);
                int descartadas = 0;
                for (int NulF = 0; NulF <= t.T1; NulF += t.pasoFaltan)
                    for (int NulC = 0; NulC <= t.T2; NulC += t.pasoFaltan) {
                        // Every (A, C) of these missing counts, 16 lanes a cell.
                        std::vector<std::int32_t> A, C;
                        for (int a = 0; a + NulF <= t.T1; a += t.pasoCelda)
                            for (int c = 0; c + NulC <= t.T2; c += t.pasoCelda) {
                                A.push_back(a);
                                C.push_back(c);
                            }
                        while (A.size() % kCarriles) {
                            A.push_back(0);
                            C.push_back(0);
                        }
                        const int celdas = static_cast<int>(A.size()) / kCarriles;
                        std::vector<std::uint16_t> cand(static_cast<std::size_t>(celdas));
                        SalidaBloque s;
                        s.A = A.data();
                        s.C = C.data();
                        s.candidatos = cand.data();
                        for (int l = 0; l < kCarriles; ++l) {
                            s.nulF[l] = NulF;
                            s.nulC[l] = NulC;
                        }
                        CribarBloqueEscalar(criterio.Criba(), celdas, s);
                        for (std::size_t j = 0; j < A.size(); ++j) {
                            const bool candidato = (cand[j / kCarriles] >> (j % kCarriles)) & 1;
                            ASSERT_EQ(candidato, !criterio.FallaSegura(A[j], NulF, C[j], NulC))
                                << "A=" << A[j] << " NulF=" << NulF << " C=" << C[j] << " NulC=" << NulC << " k=" << k
                                << " u=" << umbral;
                            if (candidato) continue;
                            ++descartadas;
                            ASSERT_NE(criterio.Calcular(A[j], NulF, C[j], NulC), Veredicto::Pasa)
                                << "A=" << A[j] << " NulF=" << NulF << " C=" << C[j] << " NulC=" << NulC << " k=" << k
                                << " u=" << umbral;
                        }
                    }
                EXPECT_GT(descartadas, 0) << "the screen dropped nothing: k=" << k << " u=" << umbral;
            }
}

// The interleaved copy holds every plane word of every variable where the
// kernels look for it, zero past the last variable of the last block.
TEST(TablaEntrelazada, GuardaCadaPalabraDeCadaPlano) {
    std::mt19937_64 azar(3);
    for (const double otros : {0.0, 0.1}) {
        const apoyo::Matriz m = apoyo::MatrizAleatoria(azar, 19, 70, 0.1, otros);
        const TablaGenotipos t = TablaDe(m, 70);
        const TablaEntrelazada e(t);
        ASSERT_EQ(e.Palabras(), 3u);
        ASSERT_EQ(e.NumBloques(), 2);
        static constexpr int kCodigo[4] = {1, 2, 3, 0};
        for (int v = 1; v <= 19; ++v)
            for (int p = 0; p < e.Planos(); ++p)
                for (std::size_t i = 0; i < e.Palabras(); ++i) {
                    std::uint32_t esperado = 0;
                    for (int bit = 0; bit < 32; ++bit) {
                        const std::size_t j = i * 32 + static_cast<std::size_t>(bit);
                        if (j < 70 && m[static_cast<std::size_t>(v - 1)][j] - '0' == kCodigo[p])
                            esperado |= std::uint32_t{1} << bit;
                    }
                    EXPECT_EQ(e.Palabra(v, p, i), esperado) << v << " " << p << " " << i;
                }
        const std::uint32_t* bloque = e.Bloque(1);
        for (std::size_t x = 0; x < e.Palabras() * static_cast<std::size_t>(e.Planos()); ++x)
            for (int l = 3; l < kCarriles; ++l) EXPECT_EQ(bloque[x * kCarriles + static_cast<std::size_t>(l)], 0u);
    }
}

}  // namespace
