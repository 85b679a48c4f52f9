// The block kernels of the scan's first study against a count over
// individuals, and every version against the scalar one: random tables with
// missing codes and (in some cases) codes 4..9, individual counts that are
// and are not multiples of 32 (and one past 31 words, where byte counters
// are widened more than once), variable counts that leave a block part
// empty, prefixes of one to three variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "banco_escaneo.h"
#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "escaneo/nucleos/TablaEntrelazada.h"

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
    int relleno = 0;      // controls missing in every variable, as an import pads a smaller group
};

// With few missing codes and no codes 4..9 the kernels derive one prefix
// row from the carriers of the last variables (the rows with 1% missing or
// none); with many the prefix's missing individuals are too many to list.
const CasoBloque kCasos[] = {
    {1, 0.0, 1},          {31, 0.0, 1},         {32, 0.05, 1},       {33, 0.0, 2},         {100, 0.05, 2},
    {233, 0.0, 1},        {233, 0.03, 1},       {227, 0.0, 3},       {300, 0.04, 3},       {1100, 0.0, 1},
    {1100, 0.02, 2},      {233, 0.0, 1, 0.01},  {227, 0.0, 2, 0.01}, {233, 0.0, 1, 0.0},   {64, 0.0, 3, 0.0},
    {1100, 0.0, 1, 0.002}, {1100, 0.0, 2, 0.0}, {100, 0.0, 1, 0.04}, {10, 0.0, 1, 0.3},
    // The larger sample sizes of the scans (not multiples of 32).
    {2503, 0.0, 1, 0.01}, {2497, 0.0, 2, 0.01}, {2503, 0.02, 2}, {5003, 0.0, 1, 0.01}, {4997, 0.0, 2, 0.01},
    // Padded controls: never listed, yet counted among the missing.
    {233, 0.0, 1, 0.0, 34}, {1253, 0.0, 1, 0.01, 48}, {1253, 0.0, 2, 0.01, 48}, {100, 0.03, 1, 0.01, 20},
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

// Every case of kCasos through `nucleo`: counts against the count over
// individuals, candidates against the scalar version's.
void ComprobarNucleo(NucleoBloque nucleo, const std::string& nombre) {
    ASSERT_NE(nucleo, nullptr);
    for (const CasoBloque& caso : kCasos) {
        std::mt19937_64 azar(static_cast<unsigned>(caso.individuos * 7 + caso.prefijo));
        const int n = 37;  // the third block holds 5 variables
        const int nF = caso.individuos, nC = caso.individuos + 5 + caso.relleno;
        const apoyo::Matriz F = apoyo::MatrizAleatoria(azar, n, nF, caso.faltan, caso.otros);
        apoyo::Matriz C = apoyo::MatrizAleatoria(azar, n, nC - caso.relleno, caso.faltan, caso.otros);
        for (std::string& fila : C) fila.append(static_cast<std::size_t>(caso.relleno), '0');
        const TablaEntrelazada tf(TablaDe(F, nF)), tc(TablaDe(C, nC));
        ASSERT_EQ(tf.Planos(), caso.otros > 0 ? 4 : 3);
        std::uniform_int_distribution<int> var(1, n);
        std::vector<int> X(static_cast<std::size_t>(caso.prefijo));
        for (int& x : X) x = var(azar);  // repeats allowed: the counts do not care
        PrefijoBloque prefijo, padre;
        prefijo.f.Iniciar(tf, X[0]);
        prefijo.c.Iniciar(tc, X[0]);
        for (std::size_t i = 1; i < X.size(); ++i) {
            PrefijoBloque siguiente;
            siguiente.f.Extender(prefijo.f, tf, X[i]);
            siguiente.c.Extender(prefijo.c, tc, X[i]);
            padre = prefijo;
            prefijo = siguiente;
        }
        const int R = prefijo.f.Filas();
        if (caso.otros == 0 && caso.faltan == 0) {
            EXPECT_EQ(prefijo.f.Lado(tf, 0).ausentes, 0) << "no individual is missing, so none is listed";
            EXPECT_EQ(prefijo.c.Lado(tc, 0).ausentes, 0) << "the padding is in no variable, so it is not listed";
        }
        if (X.size() == 2 && caso.otros == 0 && caso.faltan <= 0.01) {
            EXPECT_GE(prefijo.f.Lado(tf, 0).ausentesPadre, 0) << "few are missing, so they are listed";
        }
        // A low threshold leaves candidates and failures in the same block;
        // a threshold of 0 screens nothing.
        for (const double umbral : {1.0, 0.0}) {
            const CriterioZ criterio(nF, nC, 0.5, umbral);
            for (std::int32_t b = 0; b < tf.NumBloques(); ++b) {
                // A prefix of two variables also with its first variable's
                // cells, from which kernels may derive rows.
                for (const bool delPadre : {false, true}) {
                    if (delPadre && X.size() != 2) continue;
                    LadoBloque lf = prefijo.f.Lado(tf, b), lc = prefijo.c.Lado(tc, b);
                    Salida s(R), e(R), p(3);
                    if (delPadre) {
                        ContarBloqueEscalar(padre.f.Lado(tf, b), padre.c.Lado(tc, b), 3, ParametrosCriba{}, p.s);
                        lf.celdasPadre = p.A.data();
                        lc.celdasPadre = p.C.data();
                    }
                    nucleo(lf, lc, R, criterio.Criba(), s.s);
                    ContarBloqueEscalar(prefijo.f.Lado(tf, b), prefijo.c.Lado(tc, b), R, criterio.Criba(), e.s);
                    EXPECT_EQ(s.cand, e.cand) << nombre << " " << caso.individuos << " block " << b
                                              << (delPadre ? " from the first variable's cells" : "");
                    for (int l = 0; l < kCarriles && b * kCarriles + l < n; ++l) {
                        const int w = b * kCarriles + l + 1;
                        const CuentaIngenua f = ContarIngenuo(F, X, w), c = ContarIngenuo(C, X, w);
                        const std::string donde = nombre + " individuals " + std::to_string(caso.individuos) +
                                                  " variable " + std::to_string(w) +
                                                  (delPadre ? " from the first variable's cells" : "");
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
}

TEST_P(NucleoBloqueVersion, CuentaComoElRecuentoPorIndividuoYCribaComoLaEscalar) {
    const TipoNucleo tipo = GetParam();
    if (!NucleoDisponible(tipo)) GTEST_SKIP() << "this processor does not run " << NombreNucleo(tipo);
    ComprobarNucleo(NucleoDe(tipo), NombreNucleo(tipo));
}

// Many prefixes against one block in one call (NucleoPrefijosDe), for the
// versions that have it: every case of kCasos with an odd number of
// prefixes of its level (so that kernels that take them two at a time also
// take one alone), random wanted lanes, thresholds that leave candidates,
// none and all, corrections 0.5 and 0. Against the scalar kernel, prefix by prefix: a prefix is
// handed back exactly when a wanted lane stays, with the scalar kernel's
// counts; its candidates hold every wanted lane that FallaSegura does not
// prove to fail, and only wanted lanes; a wanted lane it drops fails.
TEST_P(NucleoBloqueVersion, MuchosPrefijosCuentanComoLaEscalarYNoDescartanNingunaQuePasa) {
    const TipoNucleo tipo = GetParam();
    if (!NucleoDisponible(tipo)) GTEST_SKIP() << "this processor does not run " << NombreNucleo(tipo);
    const NucleoPrefijos nucleo = NucleoPrefijosDe(NucleoDe(tipo));
    if (!nucleo) GTEST_SKIP() << NombreNucleo(tipo) << " counts one prefix a call";
    for (const CasoBloque& caso : kCasos) {
        std::mt19937_64 azar(static_cast<unsigned>(caso.individuos * 11 + caso.prefijo));
        const int n = 37;
        const int nF = caso.individuos, nC = caso.individuos + 5 + caso.relleno;
        const apoyo::Matriz F = apoyo::MatrizAleatoria(azar, n, nF, caso.faltan, caso.otros);
        apoyo::Matriz C = apoyo::MatrizAleatoria(azar, n, nC - caso.relleno, caso.faltan, caso.otros);
        for (std::string& fila : C) fila.append(static_cast<std::size_t>(caso.relleno), '0');
        const TablaEntrelazada tf(TablaDe(F, nF)), tc(TablaDe(C, nC));
        std::uniform_int_distribution<int> var(1, n);
        constexpr int kPrefijos = 7;
        std::vector<PrefijoBloque> prefijos(kPrefijos);
        for (PrefijoBloque& p : prefijos) {
            const int x = var(azar);
            p.f.Iniciar(tf, x);
            p.c.Iniciar(tc, x);
            for (int i = 1; i < caso.prefijo; ++i) {
                PrefijoBloque siguiente;
                const int y = var(azar);
                siguiente.f.Extender(p.f, tf, y);
                siguiente.c.Extender(p.c, tc, y);
                p = siguiente;
            }
        }
        const int R = prefijos[0].f.Filas(), celdas = 3 * R;
        HuecosPrefijos huecos;
        huecos.Asegurar(R, kPrefijos);
        SalidaPrefijos& s = huecos.salida;
        const std::int32_t *A = s.A, *Cc = s.C, *nulF = s.nulF, *nulC = s.nulC;
        const std::uint16_t* cand = s.candidatos;
        // A correction of 0 leaves cells with a, b, c or d = 0, where the
        // sign test is needed.
        for (const auto& [correccion, umbral] :
             {std::pair{0.5, 1.0}, std::pair{0.5, 10.83}, std::pair{0.5, 0.0}, std::pair{0.0, 1.0}}) {
            const CriterioZ criterio(nF, nC, correccion, umbral);
            for (std::int32_t b = 0; b < tf.NumBloques(); ++b) {
                std::vector<LadosBloque> lados;
                std::vector<std::uint16_t> validos;
                for (const PrefijoBloque& p : prefijos) {
                    lados.push_back({p.f.Lado(tf, b), p.c.Lado(tc, b)});
                    // All lanes, none, and random sets.
                    const std::size_t j = validos.size();
                    validos.push_back(j == 0 ? 0xffff : j == 3 ? 0 : static_cast<std::uint16_t>(azar()));
                }
                nucleo(lados.data(), validos.data(), kPrefijos, R, criterio.Criba(), s);
                const std::string donde = std::string(NombreNucleo(tipo)) + " individuals " +
                                          std::to_string(caso.individuos) + " prefix of " +
                                          std::to_string(caso.prefijo) + " block " + std::to_string(b) +
                                          " correction " + std::to_string(correccion) + " threshold " +
                                          std::to_string(umbral);
                ASSERT_GE(s.llenos, 0) << donde;
                ASSERT_LE(s.llenos, kPrefijos) << donde;
                int k = 0;
                for (int j = 0; j < kPrefijos; ++j) {
                    Salida e(R);
                    ContarBloqueEscalar(lados[static_cast<std::size_t>(j)].f, lados[static_cast<std::size_t>(j)].c,
                                        R, criterio.Criba(), e.s);
                    const std::uint32_t v = validos[static_cast<std::size_t>(j)];
                    std::uint32_t quedan = 0;
                    for (const std::uint16_t c : e.cand) quedan |= c & v;
                    const bool devuelto = k < s.llenos && s.prefijos[k] == j;
                    const std::string este = donde + " prefix " + std::to_string(j);
                    if (quedan) {
                        ASSERT_TRUE(devuelto) << este << ": a wanted lane is a candidate";
                    }
                    if (!devuelto) continue;
                    const std::size_t h = static_cast<std::size_t>(k++);
                    std::uint32_t alguno = 0;
                    for (int l = 0; l < kCarriles; ++l) {
                        ASSERT_EQ(nulF[h * kCarriles + static_cast<std::size_t>(l)], e.s.nulF[l]) << este;
                        ASSERT_EQ(nulC[h * kCarriles + static_cast<std::size_t>(l)], e.s.nulC[l]) << este;
                    }
                    for (int i = 0; i < celdas; ++i) {
                        const std::uint32_t c = cand[h * static_cast<std::size_t>(celdas) + static_cast<std::size_t>(i)];
                        const std::uint32_t exacta = e.cand[static_cast<std::size_t>(i)] & v;
                        EXPECT_EQ(c & ~v, 0u) << este << " cell " << i << ": only wanted lanes";
                        EXPECT_EQ(c & exacta, exacta) << este << " cell " << i << ": FallaSegura's candidates kept";
                        alguno |= c;
                        for (int l = 0; l < kCarriles; ++l) {
                            const std::size_t x = static_cast<std::size_t>(i * kCarriles + l);
                            const std::size_t y = h * static_cast<std::size_t>(celdas * kCarriles) + x;
                            ASSERT_EQ(A[y], e.A[x]) << este << " cell " << i << " lane " << l;
                            ASSERT_EQ(Cc[y], e.C[x]) << este << " cell " << i << " lane " << l;
                            if (((v & ~c) >> l) & 1) {
                                EXPECT_NE(criterio.Calcular(e.A[x], e.s.nulF[l], e.C[x], e.s.nulC[l]), Veredicto::Pasa)
                                    << este << " cell " << i << " lane " << l;
                            }
                        }
                    }
                    EXPECT_NE(alguno, 0u) << este << ": handed back with no candidate";
                }
                EXPECT_EQ(k, s.llenos) << donde << ": slots in prefix order";
            }
        }
    }
}

#if defined(__x86_64__)
// The whole-word path of the 512-bit kernel, which the VPOPCNTDQ version
// takes, run with the nibble-table popcount where VPOPCNTDQ is missing.
TEST(NucleoBloquePalabras, CuentaComoElRecuentoPorIndividuoYCribaComoLaEscalar) {
    if (!NucleoDisponible(TipoNucleo::Avx512Bw)) GTEST_SKIP() << "this processor does not run avx512bw";
    ComprobarNucleo(&ContarBloqueAvx512BwPalabras, "avx512bw whole words");
}
#endif

INSTANTIATE_TEST_SUITE_P(Versiones, NucleoBloqueVersion,
                         ::testing::Values(TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw,
                                           TipoNucleo::Avx512Vpopcnt),
                         [](const ::testing::TestParamInfo<TipoNucleo>& i) {
                             return std::string(NombreNucleo(i.param));
                         });

// Cells of one screen call: per-lane missing counts, 16 lanes a cell.
struct CeldasCriba {
    std::vector<std::int32_t> A, C;
    std::int32_t nulF[kCarriles] = {}, nulC[kCarriles] = {};
    int Celdas() const { return static_cast<int>(A.size()) / kCarriles; }
    std::string Donde(std::size_t j) const {
        const std::size_t l = j % kCarriles;
        return "A=" + std::to_string(A[j]) + " NulF=" + std::to_string(nulF[l]) + " C=" + std::to_string(C[j]) +
               " NulC=" + std::to_string(nulC[l]);
    }
};

// Every version's screen this processor runs against FallaSegura, verdict
// by verdict. Returns FallaSegura's verdicts (true: certain failure).
std::vector<bool> ComprobarCribas(const CriterioZ& criterio, const CeldasCriba& x, const std::string& caso) {
    std::vector<bool> fallan(x.A.size());
    for (std::size_t j = 0; j < x.A.size(); ++j)
        fallan[j] = criterio.FallaSegura(x.A[j], x.nulF[j % kCarriles], x.C[j], x.nulC[j % kCarriles]);
    for (const TipoNucleo t :
         {TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt}) {
        if (!NucleoDisponible(t)) continue;
        const CribaBloque criba = CribaDe(t);
        EXPECT_NE(criba, nullptr) << NombreNucleo(t);
        if (!criba) continue;
        std::vector<std::int32_t> A = x.A, C = x.C;
        std::vector<std::uint16_t> cand(static_cast<std::size_t>(x.Celdas()));
        SalidaBloque s;
        s.A = A.data();
        s.C = C.data();
        s.candidatos = cand.data();
        for (int l = 0; l < kCarriles; ++l) {
            s.nulF[l] = x.nulF[l];
            s.nulC[l] = x.nulC[l];
        }
        criba(criterio.Criba(), x.Celdas(), s);
        for (std::size_t j = 0; j < x.A.size(); ++j) {
            const bool candidato = (cand[j / kCarriles] >> (j % kCarriles)) & 1;
            if (candidato != fallan[j]) continue;
            ADD_FAILURE() << NombreNucleo(t) << " " << caso << " " << x.Donde(j) << ": candidate " << candidato
                          << ", FallaSegura " << fallan[j];
            break;  // one mismatch a version and case is enough
        }
    }
    return fallan;
}

// The block screens against CriterioZ::FallaSegura and the computed test,
// for every count of small tables and for a sample of counts of tables of
// the scan's usual size: the same verdicts, and a test they drop always
// fails.
TEST(CribaBloque, NuncaDescartaUnaPruebaQuePasa) {
    struct Tamano {
        int T1, T2, pasoFaltan, pasoCelda;
    };
    for (const Tamano t : {Tamano{23, 17, 1, 1}, Tamano{233, 227, 37, 3}})
        for (const double k : {0.0, 0.1, 0.5, 1.0})
            for (const double umbral : {1e-4, 1.0, 3.84, 10.83}) {
                const CriterioZ criterio(t.T1, t.T2, k, umbral);
                const std::string caso = "k=" + std::to_string(k) + " u=" + std::to_string(umbral);
                int descartadas = 0;
                for (int NulF = 0; NulF <= t.T1; NulF += t.pasoFaltan)
                    for (int NulC = 0; NulC <= t.T2; NulC += t.pasoFaltan) {
                        // Every (A, C) of these missing counts, 16 lanes a cell.
                        CeldasCriba x;
                        for (int a = 0; a + NulF <= t.T1; a += t.pasoCelda)
                            for (int c = 0; c + NulC <= t.T2; c += t.pasoCelda) {
                                x.A.push_back(a);
                                x.C.push_back(c);
                            }
                        while (x.A.size() % kCarriles) {
                            x.A.push_back(0);
                            x.C.push_back(0);
                        }
                        for (int l = 0; l < kCarriles; ++l) {
                            x.nulF[l] = NulF;
                            x.nulC[l] = NulC;
                        }
                        const std::vector<bool> fallan = ComprobarCribas(criterio, x, caso);
                        for (std::size_t j = 0; j < x.A.size(); ++j) {
                            if (!fallan[j]) continue;
                            ++descartadas;
                            ASSERT_NE(criterio.Calcular(x.A[j], NulF, x.C[j], NulC), Veredicto::Pasa)
                                << x.Donde(j) << " " << caso;
                        }
                    }
                EXPECT_GT(descartadas, 0) << "the screen dropped nothing: " << caso;
            }
}

// The threshold at which the cell (A, C) of lane missing counts (NulF, NulC)
// is on the screen's boundary (dif^2 = u' suma for the shrunk u'), times
// 1 + delta; 0 where the cell has a non-positive count.
double UmbralFrontera(double T1, double T2, double k, std::int32_t A, std::int32_t NulF, std::int32_t C,
                      std::int32_t NulC, double delta) {
    const long double a = A + k, c = C + k, b = (T1 - A - NulF) + k, d = (T2 - C - NulC) + k;
    if (!(a > 0 && b > 0 && c > 0 && d > 0)) return 0;
    const long double dif = a * d - b * c, suma = c * d * (a + b) + a * b * (c + d);
    return static_cast<double>(dif * dif / suma * (1 + delta) / (1 - 1e-9L));
}

// Random counts with per-lane missing counts (now and then outside 0..T,
// and cells past T - Nul), and cells on the boundary of the screen (the
// threshold set from one cell, moved by 1e-6 relative and less, and around
// the single-precision margin of 1e-5), in tables small enough for exact
// float products, larger ones where their rounding is bounded, and ones
// the float screen steps aside for: every version's verdicts are
// FallaSegura's.
TEST(CribaBloque, CadaVersionDaLosVeredictosDeFallaSeguraCercaDelUmbral) {
    struct Caso {
        int T1, T2;
        double k;
        CribaSimple simple;  // the pre-screen these totals and k allow
    };
    const Caso kCasosCriba[] = {
        {233, 227, 0.5, CribaSimple::Exacta},    {233, 227, 0.0, CribaSimple::Exacta},
        {233, 227, 1.0, CribaSimple::Exacta},    {233, 227, 0.1, CribaSimple::Ninguna},
        {1440, 1400, 0.5, CribaSimple::Exacta},  {2000, 2040, 0.5, CribaSimple::Acotada},
        {3000, 2500, 0.5, CribaSimple::Acotada},
        {50000, 60000, 0.0, CribaSimple::Acotada}, {1000000, 900000, 0.5, CribaSimple::Acotada},
        {1000000, 3000000, 1.0, CribaSimple::Ninguna}, {1000000, 1000000, 0.1, CribaSimple::Ninguna},
    };
    const double kDeltas[] = {0, 1e-6, -1e-6, 1e-7, -1e-7, 1e-12, -1e-12, 1e-5, -1e-5, 1.2e-5, -1.2e-5, 8e-6, -8e-6};
    std::mt19937_64 azar(11);
    for (const Caso& caso : kCasosCriba) {
        const std::string nombre = "T1=" + std::to_string(caso.T1) + " T2=" + std::to_string(caso.T2) +
                                   " k=" + std::to_string(caso.k);
        EXPECT_EQ(CriterioZ(caso.T1, caso.T2, caso.k, 10.83).Criba().simple, caso.simple) << nombre;
        // Per-lane missing counts, a few outside 0..T; cells up to T.
        const auto faltan = [&](int T) {
            const int x = std::uniform_int_distribution<int>(0, 40)(azar);
            if (x == 0) return T + 1 + x;
            if (x == 1) return -1;
            return std::uniform_int_distribution<int>(0, T / (x % 3 == 0 ? 1 : 20))(azar);
        };
        const auto celdas = [&](CeldasCriba& x, int n) {
            for (int i = 0; i < n * kCarriles; ++i) {
                const int l = i % kCarriles;
                const int hastaF = x.nulF[l] >= 0 && x.nulF[l] <= caso.T1 && i % 7 ? caso.T1 - x.nulF[l] : caso.T1;
                const int hastaC = x.nulC[l] >= 0 && x.nulC[l] <= caso.T2 && i % 5 ? caso.T2 - x.nulC[l] : caso.T2;
                x.A.push_back(std::uniform_int_distribution<int>(0, hastaF)(azar));
                x.C.push_back(std::uniform_int_distribution<int>(0, hastaC)(azar));
            }
        };
        for (const double umbral : {1e-4, 1.0, 10.83, 30.0}) {
            CeldasCriba x;
            for (int l = 0; l < kCarriles; ++l) {
                x.nulF[l] = faltan(caso.T1);
                x.nulC[l] = faltan(caso.T2);
            }
            celdas(x, 64);
            ComprobarCribas(CriterioZ(caso.T1, caso.T2, caso.k, umbral), x, nombre + " u=" + std::to_string(umbral));
        }
        // Boundary cells: lane 0 of cell 0 sets the threshold; the other
        // cells are that cell's neighbours and random ones. Cells near
        // independence (A / (T1 - NulF) close to C / (T2 - NulC)) give
        // small thresholds, where the rounding of the cross products weighs
        // most; now and then lane 0 has a missing count far outside 0..T.
        for (int r = 0; r < 60; ++r) {
            CeldasCriba x;
            for (int l = 0; l < kCarriles; ++l) {
                x.nulF[l] = l < 8 ? std::uniform_int_distribution<int>(0, caso.T1 / 10)(azar) : faltan(caso.T1);
                const std::int64_t proporcional = std::int64_t{x.nulF[l]} * caso.T2 / std::max(caso.T1, 1);
                x.nulC[l] = l < 8 ? static_cast<std::int32_t>(proporcional) : faltan(caso.T2);
            }
            if (r % 10 == 9) x.nulF[0] = -(1 << 25) - 1;
            if (r % 10 == 5) x.nulC[0] = -(1 << 25) - 3;
            celdas(x, 3);
            if (r % 10 == 9) x.A[0] = (1 << 24) + 1 + std::uniform_int_distribution<int>(0, 1 << 24)(azar);
            if (r % 2) {
                const double t1 = static_cast<double>(caso.T1) - x.nulF[0], t2 = caso.T2 - x.nulC[0];
                x.C[0] = static_cast<std::int32_t>(x.A[0] * t2 / t1) + std::uniform_int_distribution<int>(-2, 2)(azar);
            }
            for (int i = 0; i < 3; ++i)
                for (int l = 0; l < 8; ++l) {
                    x.A[static_cast<std::size_t>(i * kCarriles + l)] = x.A[0] + (l % 3) - 1;
                    x.C[static_cast<std::size_t>(i * kCarriles + l)] = x.C[0] + i - 1;
                }
            x.A[0] = std::max(x.A[0], 1);
            x.C[0] = std::max(x.C[0], 0);
            for (const double delta : kDeltas) {
                const double umbral =
                    UmbralFrontera(caso.T1, caso.T2, caso.k, x.A[0], x.nulF[0], x.C[0], x.nulC[0], delta);
                if (!(umbral > 1e-4)) continue;
                ComprobarCribas(CriterioZ(caso.T1, caso.T2, caso.k, umbral), x,
                                nombre + " boundary delta=" + std::to_string(delta));
            }
        }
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
