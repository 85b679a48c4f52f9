// The enumeration of the simultaneous and conditional scans, seen through a
// recording evaluation, the repetition table, and the selection test on
// tables built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "condicional/EscaneoCondicional.h"
#include "condicional/EscaneoSimultaneo.h"
#include "condicional/SeleccionMonogenica.h"
#include "condicional/TablaRepeticiones.h"
#include "estadistica/TestZ.h"

namespace {

using namespace trvx;

// "X1 G1 X2 G2 ..." of one call.
template <int K>
std::string Llamada(const Variables<K>& X, const Grupos<K>& G) {
    std::string s;
    for (int i = 0; i < K; ++i) {
        if (i) s += ' ';
        s += std::to_string(X[static_cast<std::size_t>(i)]);
        s += ' ';
        s += std::to_string(G[static_cast<std::size_t>(i)]);
    }
    return s;
}

template <int K>
std::vector<std::string> LlamadasSimultaneo(const std::vector<std::int32_t>& P, int posicion, int tipo) {
    std::vector<std::string> llamadas;
    RecorrerSimultaneo<K>(P, posicion, static_cast<std::int32_t>(P.size()), tipo,
                          [&](const Variables<K>& X, const Grupos<K>& G) { llamadas.push_back(Llamada<K>(X, G)); });
    return llamadas;
}

// The expected calls written out with nested loops over positions.
std::vector<std::string> EsperadoSimultaneo(const std::vector<std::int32_t>& P, int K, int posicion, int tipo) {
    const int n = static_cast<int>(P.size());
    std::vector<std::vector<int>> conjuntos;
    std::vector<int> actual{posicion};
    std::function<void(int)> crecer = [&](int desde) {
        if (static_cast<int>(actual.size()) == K) {
            conjuntos.push_back(actual);
            return;
        }
        for (int p = desde; p <= n; ++p) {
            actual.push_back(p);
            crecer(p + 1);
            actual.pop_back();
        }
    };
    if (posicion >= 1 && posicion <= n) crecer(posicion + 1);
    std::vector<std::string> llamadas;
    int patrones = 1;
    for (int i = 0; i < K; ++i) patrones *= 3;
    for (const auto& c : conjuntos)
        for (int t = 0; t < (tipo == 1 ? 1 : patrones); ++t) {
            std::string s;
            int resto = t, divisor = patrones / 3;
            for (int i = 0; i < K; ++i, divisor /= 3) {
                const int g = resto / divisor + 1;
                resto %= divisor;
                if (i) s += ' ';
                s += std::to_string(P[static_cast<std::size_t>(c[static_cast<std::size_t>(i)] - 1)]);
                s += ' ';
                s += std::to_string(g);
            }
            llamadas.push_back(s);
        }
    return llamadas;
}

TEST(RecorrerSimultaneo, TresSeleccionadasOrdenTres) {
    const std::vector<std::int32_t> P{3, 8, 11};
    auto todas = LlamadasSimultaneo<3>(P, 1, 0);
    ASSERT_EQ(todas.size(), 27u);
    EXPECT_EQ(todas.front(), "3 1 8 1 11 1");
    EXPECT_EQ(todas[1], "3 1 8 1 11 2");
    EXPECT_EQ(todas[3], "3 1 8 2 11 1");
    EXPECT_EQ(todas[9], "3 2 8 1 11 1");
    EXPECT_EQ(todas.back(), "3 3 8 3 11 3");
    EXPECT_EQ(LlamadasSimultaneo<3>(P, 1, 1), std::vector<std::string>{"3 1 8 1 11 1"});
    // Any nonzero tipo other than 1 visits every pattern.
    EXPECT_EQ(LlamadasSimultaneo<3>(P, 1, 2).size(), 27u);
    EXPECT_TRUE(LlamadasSimultaneo<3>(P, 2, 0).empty());
}

TEST(RecorrerSimultaneo, TodosLosOrdenesComoBuclesAnidados) {
    const std::vector<std::int32_t> P{1, 4, 5, 9, 12, 13, 20};
    for (int posicion = 0; posicion <= 8; ++posicion)
        for (int tipo : {0, 1}) {
            SCOPED_TRACE(std::to_string(posicion) + " " + std::to_string(tipo));
            EXPECT_EQ(LlamadasSimultaneo<2>(P, posicion, tipo), EsperadoSimultaneo(P, 2, posicion, tipo));
            EXPECT_EQ(LlamadasSimultaneo<3>(P, posicion, tipo), EsperadoSimultaneo(P, 3, posicion, tipo));
            EXPECT_EQ(LlamadasSimultaneo<4>(P, posicion, tipo), EsperadoSimultaneo(P, 4, posicion, tipo));
            EXPECT_EQ(LlamadasSimultaneo<5>(P, posicion, tipo), EsperadoSimultaneo(P, 5, posicion, tipo));
        }
    // Each set of selected variables is visited once over all positions.
    std::set<std::string> vistos;
    int total = 0;
    for (int posicion = 1; posicion <= 7; ++posicion)
        for (const auto& s : LlamadasSimultaneo<4>(P, posicion, 1)) {
            vistos.insert(s);
            ++total;
        }
    EXPECT_EQ(total, 35);  // 7 choose 4
    EXPECT_EQ(vistos.size(), 35u);
    // Only the last selected position is beyond the reach of order 2.
    EXPECT_TRUE(LlamadasSimultaneo<2>(P, 7, 0).empty());
    EXPECT_EQ(LlamadasSimultaneo<5>(P, 1, 1).front(), "1 1 4 1 5 1 9 1 12 1");
    EXPECT_EQ(LlamadasSimultaneo<5>(P, 3, 1).back(), "5 1 9 1 12 1 13 1 20 1");
}

// Conditional scan with an evaluation that reports a result for the pairs in
// `conResultado`.
struct Condicional {
    std::set<std::tuple<int, int, int, int>> conResultado;
    std::vector<std::string> llamadas;
    void Recorrer(TablaRepeticiones& t, int v, int n, int tipo) {
        RecorrerCondicionalDigenico(v, n, tipo, t, [&](const Variables<2>& X, const Grupos<2>& G) {
            llamadas.push_back(Llamada<2>(X, G));
            return conResultado.count({X[0], G[0], X[1], G[1]}) ? 1 : 0;
        });
    }
};

TEST(RecorrerCondicional, PrimeraYUltimaVariable) {
    Condicional c;
    TablaRepeticiones t;
    c.Recorrer(t, 1, 3, 0);  // only later partners
    ASSERT_EQ(c.llamadas.size(), 18u);
    EXPECT_EQ(c.llamadas[0], "1 1 2 1");
    EXPECT_EQ(c.llamadas[1], "1 1 2 2");
    EXPECT_EQ(c.llamadas[3], "1 2 2 1");
    EXPECT_EQ(c.llamadas[9], "1 1 3 1");
    c.llamadas.clear();
    c.Recorrer(t, 3, 3, 0);  // only earlier partners, lower number first
    ASSERT_EQ(c.llamadas.size(), 18u);
    EXPECT_EQ(c.llamadas[0], "1 1 3 1");
    EXPECT_EQ(c.llamadas[17], "2 3 3 3");
}

TEST(RecorrerCondicional, RegistrosYSaltos) {
    Condicional c;
    c.conResultado = {{2, 1, 5, 3}, {2, 3, 5, 1}, {2, 2, 4, 2}, {1, 1, 2, 1}};
    TablaRepeticiones t;
    c.Recorrer(t, 2, 5, 0);
    // Step 1 records the results with later partners, in the order found;
    // results with earlier partners are not recorded.
    ASSERT_EQ(t.lngElementosAnadidos(), 3);
    EXPECT_EQ(t.Registros()[0], (RegistroRepeticion{2, 2, 4, 2}));
    EXPECT_EQ(t.Registros()[1], (RegistroRepeticion{2, 1, 5, 3}));
    EXPECT_EQ(t.Registros()[2], (RegistroRepeticion{2, 3, 5, 1}));
    EXPECT_EQ(c.llamadas.size(), 36u);

    c.llamadas.clear();
    c.Recorrer(t, 5, 5, 0);
    // Partner 2: the two recorded patterns are skipped, the other seven evaluated.
    EXPECT_EQ(c.llamadas.size(), 36u - 2u);
    for (const auto& l : c.llamadas) {
        EXPECT_NE(l, "2 1 5 3");
        EXPECT_NE(l, "2 3 5 1");
    }
    EXPECT_EQ(std::count(c.llamadas.begin(), c.llamadas.end(), "2 1 5 1"), 1);
    // A table of another worker holds nothing: every pattern is evaluated.
    Condicional otro;
    TablaRepeticiones vacia;
    otro.Recorrer(vacia, 5, 5, 0);
    EXPECT_EQ(otro.llamadas.size(), 36u);
}

TEST(RecorrerCondicional, TipoUnoUnaVezPorPareja) {
    Condicional c;
    c.conResultado = {{3, 1, 6, 1}};
    TablaRepeticiones t;
    c.Recorrer(t, 3, 6, 1);
    EXPECT_EQ(c.llamadas, (std::vector<std::string>{"3 1 4 1", "3 1 5 1", "3 1 6 1", "1 1 3 1", "2 1 3 1"}));
    c.llamadas.clear();
    c.Recorrer(t, 6, 6, 1);
    // Partner 3's only pattern was recorded: no call for it.
    EXPECT_EQ(c.llamadas, (std::vector<std::string>{"1 1 6 1", "2 1 6 1", "4 1 6 1", "5 1 6 1"}));
}

TEST(TablaRepeticiones, CreceMasAllaDeSuReserva) {
    TablaRepeticiones t(9);
    for (int j = 1; j <= 1000; ++j) t.Anadir({1, 1 + j % 3, j + 1, 1 + j / 3 % 3});
    ASSERT_EQ(t.lngElementosAnadidos(), 1000);
    for (int j = 1; j <= 1000; ++j) {
        EXPECT_TRUE(t.Contiene({1, 1 + j % 3, j + 1, 1 + j / 3 % 3}));
        EXPECT_FALSE(t.Contiene({1, 1 + (j + 1) % 3, j + 1, 1 + j / 3 % 3}));
    }
    EXPECT_EQ(t.Registros()[999], (RegistroRepeticion{1, 1 + 1000 % 3, 1001, 1 + 1000 / 3 % 3}));
    EXPECT_FALSE(t.Contiene({2, 1 + 1 % 3, 1, 1 + 1 / 3 % 3}));
}

// Tables of one variable per study from text lines.
AlmacenGenotipos Tablas(const std::vector<std::string>& F, const std::vector<std::string>& C) {
    AlmacenGenotipos a;
    for (const auto& f : F) {
        a.pF.emplace_back(1, static_cast<std::int64_t>(f.size()));
        a.pF.back().RellenarVariable(1, f);
    }
    for (const auto& c : C) {
        a.pC.emplace_back(1, static_cast<std::int64_t>(c.size()));
        a.pC.back().RellenarVariable(1, c);
    }
    return a;
}

TEST(RealizarMonogenicoCondicional, CasosDeSeleccion) {
    const std::string neutro = "1231231231";
    // Study 3: cases mostly 3, controls without 3; the 0s and 7s are missing
    // and neither.
    const std::string casos3 = "3333333307", controles3 = "1212120121";
    const AlmacenGenotipos t = Tablas({neutro, neutro, casos3}, {neutro, neutro, controles3});
    const double a = 8, nulosF = 1, c = 0, nulosC = 1;
    const double Z = AplicarTestZ(10, 10, a, c, 0.5, nulosF, nulosC);
    const double umbral = Z * Z;
    struct Caso {
        int estudio, numEstudios;
        double umbral, correccion;
        int esperado;
    };
    const Caso casos[] = {
        {1, 3, umbral, 0.5, 1},                 // only association: last study, group 3; equality passes
        {1, 3, std::nextafter(umbral, 1e9), 0.5, 0},
        {1, 2, 0.5, 0.5, 0},                    // neutral studies never pass
        {3, 3, umbral, 0.5, 1},
        {1, 3, 0.0, 0.0, 1},                    // neutral study, group 1: Z = 0 passes a threshold 0
    };
    for (const Caso& k : casos)
        EXPECT_EQ(RealizarMonogenicoCondicional(t, 10, 10, 1, k.umbral, k.correccion, k.estudio, k.numEstudios),
                  k.esperado)
            << k.estudio << " " << k.numEstudios << " " << k.umbral;
}

TEST(RealizarMonogenicoCondicional, ZQueNoEsNumeroNoPasa) {
    // With correction 0, every group of these tables has a 0/0 odds ratio:
    // Z is NaN and passes no threshold, however low.
    for (const auto& [f, c] : {std::pair{"2222", "2222"}, std::pair{"4444", "5555"}}) {
        const AlmacenGenotipos t = Tablas({f}, {c});
        EXPECT_EQ(RealizarMonogenicoCondicional(t, 4, 4, 1, -1e300, 0.0, 1, 1), 0) << f << " " << c;
    }
    // A finite Z (here 0) passes that threshold.
    const AlmacenGenotipos t = Tablas({"1122"}, {"1212"});
    EXPECT_EQ(RealizarMonogenicoCondicional(t, 4, 4, 1, -1e300, 0.0, 1, 1), 1);
}

}  // namespace
