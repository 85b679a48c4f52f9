// The bit-plane counts against a count over individuals, on random tables
// with missing codes and codes 4..9, for lengths that are and are not
// multiples of 64; and the evaluation family against the plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "banco_escaneo.h"
#include "escaneo/ContadorPrefijo.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoNueve.h"
#include "escaneo/nucleos/Nucleos.h"

namespace {

using namespace trvx;
using namespace trvx::prueba;

Cuenta Ingenua(const ref::Matriz& f, const ref::Matriz& c, const std::vector<int>& X, const std::vector<int>& G) {
    auto lado = [&](const ref::Matriz& m, std::int32_t& A, std::int32_t& N) {
        for (std::size_t j = 0; j < m[0].size(); ++j) {
            bool todos = true, cero = false;
            for (std::size_t i = 0; i < X.size(); ++i) {
                const int cod = m[static_cast<std::size_t>(X[i] - 1)][j] - '0';
                todos = todos && cod == G[i];
                cero = cero || cod == 0;
            }
            if (todos) ++A;
            else if (cero) ++N;
        }
    };
    Cuenta r;
    lado(f, r.A, r.NulF);
    lado(c, r.C, r.NulC);
    return r;
}

template <int K>
void CompararConteos(int individuos, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    const int n = K + 3;
    const int estudios = 2;
    std::vector<ref::Matriz> F, C;
    std::vector<TablaGenotipos> tf, tc;
    for (int s = 0; s < estudios; ++s) {
        F.push_back(apoyo::MatrizAleatoria(azar, n, individuos, 0.15, 0.15));
        C.push_back(apoyo::MatrizAleatoria(azar, n, individuos + 7, 0.15, 0.15));
        tf.push_back(TablaDe(F.back(), individuos));
        tc.push_back(TablaDe(C.back(), individuos + 7));
    }
    ContadorPrefijo<K> prefijo(tf, tc, estudios);
    std::uniform_int_distribution<int> var(1, n), grupo(1, 3);
    for (int prueba = 0; prueba < 60; ++prueba) {
        Variables<K> X;
        for (auto& x : X) x = var(azar);  // repeats allowed: the counts do not care
        // Change only a suffix now and then, as the scan does.
        const int desde = prueba == 0 ? 0 : std::uniform_int_distribution<int>(0, K - 1)(azar);
        for (int j = desde; j < K; ++j) prefijo.FijarVariable(j, X[static_cast<std::size_t>(j)]);
        for (int j = 0; j < desde; ++j) X[static_cast<std::size_t>(j)] = prefijo.X()[static_cast<std::size_t>(j)];
        ContadorDirecto<K> directo(tf, tc, X);
        for (int s = 1; s <= estudios; ++s) {
            Grupos<K> G;
            for (auto& g : G) g = grupo(azar);
            const Cuenta esperado = Ingenua(F[static_cast<std::size_t>(s - 1)], C[static_cast<std::size_t>(s - 1)],
                                            {X.begin(), X.end()}, {G.begin(), G.end()});
            for (const Cuenta& c : {prefijo.Contar(s, G), directo.Contar(s, G)}) {
                EXPECT_EQ(c.A, esperado.A) << individuos << " K=" << K;
                EXPECT_EQ(c.NulF, esperado.NulF) << individuos << " K=" << K;
                EXPECT_EQ(c.C, esperado.C) << individuos << " K=" << K;
                EXPECT_EQ(c.NulC, esperado.NulC) << individuos << " K=" << K;
            }
            if constexpr (K >= 2) {
                // The fused count of nine groups: the block of three prefix
                // rows that holds G, with every group of the last variable.
                int p = 0;
                for (int i = 0; i + 1 < K; ++i) p = p * 3 + (G[static_cast<std::size_t>(i)] - 1);
                const int p0 = p - p % 3;
                std::int32_t A9[9], C9[9];
                prefijo.FijarVariable(K - 1, X[K - 1]);  // forget the missing counts
                prefijo.PortadoresNueve(s, p0, A9, C9);
                std::int32_t nulF, nulC;
                prefijo.Faltantes(s, nulF, nulC);
                EXPECT_EQ(nulF, esperado.NulF);
                EXPECT_EQ(nulC, esperado.NulC);
                for (int i = 0; i < 9; ++i) {
                    Grupos<K> H = G;
                    int q = p0 + i / 3;
                    for (int j = K - 2; j >= 0; --j, q /= 3) H[static_cast<std::size_t>(j)] = q % 3 + 1;
                    H[K - 1] = i % 3 + 1;
                    const Cuenta e9 = Ingenua(F[static_cast<std::size_t>(s - 1)], C[static_cast<std::size_t>(s - 1)],
                                              {X.begin(), X.end()}, {H.begin(), H.end()});
                    EXPECT_EQ(A9[i], e9.A) << individuos << " K=" << K << " i=" << i;
                    EXPECT_EQ(C9[i], e9.C) << individuos << " K=" << K << " i=" << i;
                }
            }
        }
    }
}

TEST(Nucleos, ConteosIgualesAlRecuentoPorIndividuo) {
    // 520 and 1100 individuals take the vector count where the processor has it.
    for (int individuos : {1, 63, 64, 65, 130, 300, 520, 1100}) {
        CompararConteos<1>(individuos, 1u + static_cast<unsigned>(individuos));
        CompararConteos<2>(individuos, 2u + static_cast<unsigned>(individuos));
        CompararConteos<3>(individuos, 3u + static_cast<unsigned>(individuos));
        CompararConteos<4>(individuos, 4u + static_cast<unsigned>(individuos));
        CompararConteos<5>(individuos, 5u + static_cast<unsigned>(individuos));
    }
}

TEST(Nucleos, DecisionIgualAlTestCalculado) {
    for (const double k : {0.0, 0.5, 1.0})
        for (const double umbral : {0.0, 1.0, 3.84}) {
            CriterioZ criterio(23, 17, k, umbral);
            for (int NulF = 0; NulF <= 23; NulF += 4)
                for (int NulC = 0; NulC <= 17; NulC += 3)
                    for (int A = 0; A + NulF <= 23; ++A)
                        for (int C = 0; C + NulC <= 17; ++C) {
                            const double Z = AplicarTestZ(23, 17, A, C, k, NulF, NulC);
                            const Veredicto v = Clasificar(Z * Z, umbral);
                            EXPECT_EQ(criterio.Decidir(A, NulF, C, NulC), v);
                        }
        }
}

// The evaluation family against the plain model on random tables: every K,
// both kinds, intermediate records and filter on, so every count is printed.
template <int K>
void CompararEvaluacion(int tipo, int individuos, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    ref::Estudios e;
    for (int s = 0; s < 3; ++s) {
        e.F.push_back(apoyo::MatrizAleatoria(azar, 7, individuos, 0.08, 0.08));
        e.C.push_back(apoyo::MatrizAleatoria(azar, 7, individuos + 3, 0.08, 0.08));
        e.CF.push_back(apoyo::MatrizAleatoria(azar, 7, individuos + 1, 0.08, 0.08));
    }
    ref::Ajustes a;
    a.tipo = tipo;
    a.umbral = tipo == 0 ? 0.05 : 0.5;  // hard results need a pass in every study
    a.correccion = semilla % 2 ? 0.5 : 0.0;
    a.nF = individuos;
    a.nC = individuos + 3;
    a.nCF = individuos + 1;
    a.intermedios = true;
    a.filtro = true;
    a.numEstudios = 3;
    Banco b(e, a);
    ref::Salida modelo;
    ref::Referencia r(b.estudios, a, modelo);
    std::uniform_int_distribution<int> grupo(1, 3);
    int resultados = 0;
    for (int prueba = 0; prueba < 40; ++prueba) {
        Variables<K> X;
        std::vector<int> todas = {1, 2, 3, 4, 5, 6, 7};
        std::shuffle(todas.begin(), todas.end(), azar);
        std::copy_n(todas.begin(), K, X.begin());
        std::sort(X.begin(), X.end());
        Grupos<K> G;
        for (auto& g : G) g = grupo(azar);
        b.estado.mvarControldeImpresionFuzzy = 0;
        r.mvar = 0;
        const int obtenido = RealizarProcesoMemoria<K>(b.ctx, b.estado, X, G, 1);
        EXPECT_EQ(obtenido, r.Evaluar({X.begin(), X.end()}, {G.begin(), G.end()}, 1));
        resultados += obtenido;
    }
    const ref::Salida s = b.Leer();
    EXPECT_EQ(s.res, modelo.res);
    EXPECT_EQ(s.inter, modelo.inter);
    EXPECT_EQ(s.interFiltro, modelo.interFiltro);
    EXPECT_EQ(s.ok, modelo.ok);
    EXPECT_EQ(s.error, modelo.error);
    EXPECT_GT(resultados, 0) << "K=" << K << " tipo=" << tipo;
}

TEST(Nucleos, EvaluacionIgualAlModeloLlano) {
    for (int tipo : {0, 1}) {
        CompararEvaluacion<1>(tipo, 65, 11);
        CompararEvaluacion<2>(tipo, 70, 12);
        CompararEvaluacion<3>(tipo, 130, 13);
        CompararEvaluacion<4>(tipo, 150, 15);
        CompararEvaluacion<5>(tipo, 200, 17);
    }
}

}  // namespace

namespace {

// The vector screen decides lane by lane exactly as the scalar one, and
// never screens out a test that the computed Z lets pass.
TEST(Nucleos, CribaEnLoteIgualALaEscalar) {
    using namespace trvx;
    for (const double k : {0.0, 0.5})
        for (const double umbral : {1e-5, 0.5, 3.84, 15.0}) {
            CriterioZ criterio(40, 31, k, umbral);
            for (int NulF : {0, 3})
                for (int NulC : {0, 5}) {
                    std::vector<std::int32_t> A, C;
                    for (int a = 0; a + NulF <= 40; ++a)
                        for (int c = 0; c + NulC <= 31; ++c) {
                            A.push_back(a);
                            C.push_back(c);
                        }
                    std::vector<std::int64_t> quizas(A.size());
                    criterio.CribarLote(A.data(), C.data(), static_cast<int>(A.size()), NulF, NulC, quizas.data());
                    for (std::size_t i = 0; i < A.size(); ++i) {
                        EXPECT_EQ(quizas[i] == 0, criterio.FallaSegura(A[i], NulF, C[i], NulC)) << A[i] << " " << C[i];
                        if (quizas[i] == 0) {
                            EXPECT_EQ(criterio.Calcular(A[i], NulF, C[i], NulC), Veredicto::Falla) << A[i] << " " << C[i];
                        }
                    }
                }
        }
}

// The screen that proves failures must never reject a test whose Z2 equals
// the threshold, nor one just above it.
TEST(Nucleos, CribaRespetaElUmbralExacto) {
    using namespace trvx;
    for (int A = 1; A < 60; A += 3)
        for (int C = 1; C < 60; C += 5) {
            const double Z = AplicarTestZ(300, 300, A, C, 0.5, 7, 11);
            const double Z2 = Z * Z;
            if (Z2 < 1e-3) continue;
            CriterioZ igual(300, 300, 0.5, Z2);
            EXPECT_EQ(igual.Decidir(A, 7, C, 11), Veredicto::Pasa) << A << " " << C;
            EXPECT_FALSE(igual.FallaSegura(A, 7, C, 11));
            CriterioZ encima(300, 300, 0.5, std::nextafter(Z2, 1e9));
            EXPECT_EQ(encima.Decidir(A, 7, C, 11), Veredicto::Falla);
        }
}

}  // namespace

namespace {

// The vector count of nine groups and the missing count equals the scalar
// one for every row length: short rows, lengths that leave a tail of words,
// and rows long enough that the byte counters are emptied on the way.
TEST(Nucleos, NueveConVectoresIgualAlEscalar) {
    using namespace trvx;
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937_64 azar(99);
    for (std::size_t w : {1u, 3u, 4u, 5u, 8u, 15u, 123u, 124u, 125u, 130u, 260u}) {
        std::vector<std::uint64_t> filas(3 * w), o(w), planos(4 * w);
        for (int prueba = 0; prueba < 4; ++prueba) {
            // Dense and sparse words, so that byte counts reach their maximum.
            auto palabra = [&] { return prueba % 2 ? ~std::uint64_t{0} : azar(); };
            for (auto& x : filas) x = palabra();
            for (auto& x : o) x = azar() & azar();
            for (auto& x : planos) x = palabra();
            const PlanosVariable q{{planos.data(), planos.data() + w, planos.data() + 2 * w, planos.data() + 3 * w}};
            std::int32_t a[9], b[9];
            const std::int32_t fa = ContarNueveEscalar(filas.data(), o.data(), q, w, a);
            const std::int32_t fb = ContarNueveAvx2(filas.data(), o.data(), q, w, b);
            EXPECT_EQ(fa, fb) << w;
            for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]) << w << " " << i;
        }
    }
}

}  // namespace
