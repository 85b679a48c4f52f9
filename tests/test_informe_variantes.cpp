// report-variants.tsv end to end: its counts read back from report.tsv, its
// marginal figures from the report of a single-variable scan of the same
// studies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "informe/cifras/VariablesInforme.h"
#include "informe_apoyo.h"
#include "informe_corrida.h"

using namespace informe_apoyo;
using namespace informe_corrida;

namespace {

struct Esperada {
    std::string id;
    int filas = 0;
    std::set<std::string> socios;
    std::string mejor;  // as report.tsv prints it
};

// The variables of report.tsv's rows, ranked as report-variants.tsv must
// rank them: most rows, then the larger best min_Z2, then the number.
std::vector<Esperada> VariablesDe(const Informe& inf, int K) {
    std::map<std::string, Esperada> porId;
    for (const auto& f : inf.filas) {
        for (int i = 1; i <= K; ++i) {
            const std::string id = f.at("id_" + std::to_string(i));
            Esperada& e = porId[id];
            e.id = id;
            ++e.filas;
            for (int j = 1; j <= K; ++j)
                if (j != i) e.socios.insert(f.at("id_" + std::to_string(j)));
            if (e.mejor.empty() || Numero(f.at("min_Z2")) > Numero(e.mejor)) e.mejor = f.at("min_Z2");
        }
    }
    std::vector<Esperada> r;
    for (auto& [id, e] : porId) r.push_back(e);
    std::sort(r.begin(), r.end(), [](const Esperada& a, const Esperada& b) {
        if (a.filas != b.filas) return a.filas > b.filas;
        if (Numero(a.mejor) != Numero(b.mejor)) return Numero(a.mejor) > Numero(b.mejor);
        return std::stoi(a.id.substr(2)) < std::stoi(b.id.substr(2));
    });
    return r;
}

trvx::FilaInforme Fila(double clave, std::vector<std::int32_t> X) {
    trvx::FilaInforme f;
    f.clave = clave;
    for (std::size_t i = 0; i < X.size(); ++i) f.X[i] = X[i];
    return f;
}

// The counts of rows and distinct partners, the best figure and the rank
// order, with variable numbers that fit half a key and with those that do
// not.
TEST(ContarVariables, RowsPartnersBestFigureAndRankOrder) {
    for (const std::int32_t base : {0, 70000}) {
        SCOPED_TRACE(base);
        const std::int32_t a = base + 3, b = base + 5, c = base + 9, d = base + 1;
        const std::vector<trvx::FilaInforme> filas = {
            Fila(12, {a, b, c}), Fila(7, {a, b, d}), Fila(NAN, {a, c, d}), Fila(9, {b, a, c}), Fila(NAN, {d, c, b}),
        };
        const auto r = trvx::ContarVariables(filas, 3, base + 10);
        ASSERT_EQ(r.size(), 4u);
        // a, b and c are in four rows each (best 12, 12, 12: by number), d in three.
        EXPECT_EQ(r[0].v, a);
        EXPECT_EQ(r[1].v, b);
        EXPECT_EQ(r[2].v, c);
        EXPECT_EQ(r[3].v, d);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r[i].filas, 4u);
            EXPECT_EQ(r[i].socios, 3u) << "a pair met in several rows counts once";
            EXPECT_EQ(r[i].mejor, 12.0);
        }
        EXPECT_EQ(r[3].filas, 3u);
        EXPECT_EQ(r[3].socios, 3u);
        EXPECT_EQ(r[3].mejor, 7.0) << "NaN rows give no best figure";
    }
    const auto solo = trvx::ContarVariables({Fila(NAN, {4, 2}), Fila(5, {2, 6})}, 2, 10);
    ASSERT_EQ(solo.size(), 3u);
    EXPECT_EQ(solo[0].v, 2);
    EXPECT_EQ(solo[1].v, 6) << "the larger best figure first";
    EXPECT_EQ(solo[2].v, 4);
    EXPECT_TRUE(std::isnan(solo[2].mejor));
}

struct CasoVariantes {
    Caso caso;
    std::vector<std::string> opciones;
};

TEST(InformeVariantes, EveryVariableOfTheReportsRowsWithItsRowsPartnersAndBestRowInRankOrder) {
    const CasoVariantes casos[] = {
        {{"pairs, hard kind, two workers", 1, 0, 0, "1.5", 2}, {}},
        {{"pairs, the strongest rows", 1, 0, 0, "1.5", 2}, {"--top", "6"}},
        {{"triples, hard kind", 2, 0, 0, "2.0", 2}, {}},
        {{"pairs, fuzzy kind", 1, 1, 0, "2.0", 2}, {}},
        {{"single variables", 0, 0, 0, "1.2"}, {}},
    };
    for (const CasoVariantes& cv : casos) {
        SCOPED_TRACE(cv.caso.nombre);
        const int K = cv.caso.orden + 1;
        Corrida run(cv.caso);
        run.Escanear();
        ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
        const auto e = run.Informar(cv.opciones);
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const Informe inf = LeerInforme(run.dir / "report.tsv");
        ASSERT_FALSE(inf.filas.empty()) << "the fixture must give results";
        const Informe var = LeerInforme(run.dir / "report-variants.tsv");
        EXPECT_EQ(var.columnas, (std::vector<std::string>{"id", "chr", "pos", "results", "partners", "best_min_Z2",
                                                          "marginal_Z2_1", "marginal_Z2_2"}));
        const auto esperadas = VariablesDe(inf, K);
        ASSERT_EQ(var.filas.size(), esperadas.size());
        for (std::size_t i = 0; i < esperadas.size(); ++i) {
            const auto& f = var.filas[i];
            const Esperada& x = esperadas[i];
            SCOPED_TRACE(x.id);
            const int v = std::stoi(x.id.substr(2)) - 100;
            EXPECT_EQ(f.at("#campos"), "8");
            EXPECT_EQ(f.at("id"), x.id);
            EXPECT_EQ(f.at("chr"), Chr(v));
            EXPECT_EQ(f.at("pos"), Pos(v));
            EXPECT_EQ(f.at("results"), std::to_string(x.filas));
            EXPECT_EQ(f.at("partners"), std::to_string(x.socios.size()));
            EXPECT_EQ(f.at("best_min_Z2"), x.mejor);
        }
        EXPECT_TRUE(std::any_of(inf.comentarios.begin(), inf.comentarios.end(), [](const std::string& l) {
            return l.find("single-variable effect, not an interaction") != std::string::npos;
        }));
    }
}

// A variable's marginal figure in study s is the largest Z2_s of its three
// genotype groups in the report of a single-variable scan at threshold 0
// (every group passes there: the correction keeps every Z a number).
TEST(InformeVariantes, MarginalFiguresAreTheLargestZ2OfASingleVariableScan) {
    Corrida pares({"pairs", 1, 0, 0, "1.0", 2, 0});
    pares.Escanear();
    ASSERT_EQ(pares.Informar().estado, 0);
    Corrida sueltas({"single variables", 0, 0, 0, "0", 1, 0});
    sueltas.Escanear();
    ASSERT_EQ(sueltas.Informar().estado, 0);

    std::map<std::string, std::vector<std::string>> maximos;  // id -> largest Z2 of study s, as printed
    const Informe una = LeerInforme(sueltas.dir / "report.tsv");
    ASSERT_EQ(una.filas.size(), static_cast<std::size_t>(3 * kV));
    for (const auto& f : una.filas) {
        auto& m = maximos[f.at("id_1")];
        m.resize(kS);
        for (int s = 1; s <= kS; ++s) {
            const std::string& z2 = f.at("Z2_" + std::to_string(s));
            std::string& actual = m[static_cast<std::size_t>(s - 1)];
            if (actual.empty() || Numero(z2) > Numero(actual)) actual = z2;
        }
    }
    const Informe var = LeerInforme(pares.dir / "report-variants.tsv");
    ASSERT_GE(var.filas.size(), 3u);
    for (const auto& f : var.filas) {
        SCOPED_TRACE(f.at("id"));
        for (int s = 1; s <= kS; ++s)
            EXPECT_EQ(f.at("marginal_Z2_" + std::to_string(s)),
                      maximos.at(f.at("id"))[static_cast<std::size_t>(s - 1)]);
    }
}

}  // namespace
