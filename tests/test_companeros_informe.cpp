// The partner test's rules in the report, with figures of the test's own in
// place of the sweeps: which rows get figures, what partners.tsv is reused
// for and what is built afresh, p_given compared as printed, and the
// verdict's counts and names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "informe/cifras/CompanerosInforme.h"
#include "informe/cifras/VeredictoCompaneros.h"

namespace ap = trvx::apoyo;

namespace {

// Figures that depend on (v, g, p) and the seed only, as the sweeps' do;
// every call is recorded.
struct CalculoFalso {
    std::int32_t N = 19;
    std::uint64_t semilla = 1;
    std::vector<std::vector<trvx::Miembro>> pedidas;

    trvx::CalculoCompaneros Funcion() {
        return [this](const std::vector<trvx::Miembro>& ms) {
            pedidas.push_back(ms);
            std::vector<trvx::MaximosCompanero> r;
            for (const trvx::Miembro& x : ms) {
                trvx::MaximosCompanero m{x[0], {}, trvx::Miembro(x.begin() + 1, x.end())};
                std::int64_t v = 0;
                for (const std::int32_t y : x) v = v * 131 + y;
                for (std::size_t i = 0; i < m.Grupos() * static_cast<std::size_t>(N); ++i)
                    m.maximos.push_back(
                        static_cast<double>((v * 7919 + static_cast<std::int64_t>(i) * 104729 + semilla * 31) % 4000) /
                        97.0);
                r.push_back(m);
            }
            return r;
        };
    }
};

trvx::OpcionesCompaneros Opciones(std::int32_t N, std::uint64_t semilla = 1) {
    trvx::OpcionesCompaneros o;
    o.permutaciones = N;
    o.semilla = semilla;
    return o;
}

const std::vector<std::string> kHuella = {"parameters 10 ab DatosEntrada.txt", "study 5 6 in/F1.txt"};

trvx::FilaInforme Fila(double minZ2, std::uint64_t orden, std::int32_t a, int ga, std::int32_t b, int gb) {
    trvx::FilaInforme f;
    f.clave = minZ2;
    f.orden = orden;
    f.X[0] = a;
    f.X[1] = b;
    f.G[0] = static_cast<std::int8_t>(ga);
    f.G[1] = static_cast<std::int8_t>(gb);
    return f;
}

std::string Error(const std::function<void()>& f) {
    try {
        f();
    } catch (const trvx::ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

}  // namespace

TEST(PrepararCompaneros, TheSameRunComputesOnlyWhatTheFileLacksAndAnyOtherIsBuiltAfresh) {
    ap::DirectorioTemporal dir;
    const std::string ruta = dir / "partners.tsv";
    CalculoFalso calculo;
    std::string aviso;
    // Without --partners and without the file there are no figures.
    EXPECT_FALSE(trvx::PrepararCompaneros(ruta, kHuella, {{2}, {5}}, {}, calculo.Funcion(), aviso));
    EXPECT_TRUE(calculo.pedidas.empty());

    // The first run sweeps its members; a later one only those the file lacks.
    auto f = trvx::PrepararCompaneros(ruta, kHuella, {{2}, {5}}, Opciones(19), calculo.Funcion(), aviso);
    ASSERT_TRUE(f);
    EXPECT_EQ(calculo.pedidas, (std::vector<std::vector<trvx::Miembro>>{{{2}, {5}}}));
    EXPECT_NE(aviso.find("2 variables swept"), std::string::npos) << aviso;
    f = trvx::PrepararCompaneros(ruta, kHuella, {{1}, {2}, {9}}, Opciones(19), calculo.Funcion(), aviso);
    ASSERT_EQ(calculo.pedidas.size(), 2u);
    EXPECT_EQ(calculo.pedidas[1], (std::vector<trvx::Miembro>{{1}, {9}}));
    EXPECT_NE(aviso.find("2 variables swept, 2 kept from the file"), std::string::npos) << aviso;
    ASSERT_EQ(f->maximos.size(), 4u) << "the file keeps the variables of earlier reports";
    // ... and the file is the bytes of one run over all of them.
    ap::DirectorioTemporal otro;
    CalculoFalso deUnaVez;
    trvx::PrepararCompaneros(otro / "partners.tsv", kHuella, {{1}, {2}, {5}, {9}}, Opciones(19), deUnaVez.Funcion(), aviso);
    EXPECT_EQ(ap::LeerFichero(ruta), ap::LeerFichero(otro / "partners.tsv"));

    // Every member there: nothing swept, nothing written.
    const std::string antes = ap::LeerFichero(ruta);
    f = trvx::PrepararCompaneros(ruta, kHuella, {{5}, {9}}, Opciones(19), calculo.Funcion(), aviso);
    EXPECT_EQ(calculo.pedidas.size(), 2u);
    EXPECT_EQ(f->maximos.size(), 4u);
    EXPECT_NE(aviso.find("0 variables swept, all 2 members found"), std::string::npos) << aviso;
    // Without --partners the file is read as it is, whatever the members.
    f = trvx::PrepararCompaneros(ruta, kHuella, {{3}}, {}, calculo.Funcion(), aviso);
    EXPECT_EQ(f->maximos.size(), 4u);
    EXPECT_EQ(calculo.pedidas.size(), 2u);
    EXPECT_EQ(ap::LeerFichero(ruta), antes);

    // Another N, seed or inputs: built afresh from this report's members, said so.
    struct Caso {
        const char* nombre;
        trvx::OpcionesCompaneros o;
        std::vector<std::string> huella;
        const char* dice;
    };
    const std::vector<std::string> otras = {"parameters 11 ab DatosEntrada.txt", "study 5 6 in/F1.txt"};
    for (const Caso& c : {Caso{"N", Opciones(20), kHuella, "was of 19 permutations, seed 1; built afresh"},
                          Caso{"seed", Opciones(19, 4), kHuella, "was of 20 permutations, seed 1; built afresh"},
                          Caso{"inputs", Opciones(19, 4), otras, "belonged to other inputs; built afresh"}}) {
        SCOPED_TRACE(c.nombre);
        CalculoFalso nuevo;
        nuevo.N = c.o.permutaciones;
        nuevo.semilla = c.o.semilla;
        f = trvx::PrepararCompaneros(ruta, c.huella, {{5}, {7}}, c.o, nuevo.Funcion(), aviso);
        EXPECT_EQ(nuevo.pedidas, (std::vector<std::vector<trvx::Miembro>>{{{5}, {7}}}));
        EXPECT_NE(aviso.find(c.dice), std::string::npos) << aviso;
        const trvx::FicheroCompaneros leido = trvx::LeerFicheroCompaneros(ruta);
        EXPECT_EQ(leido.permutaciones, c.o.permutaciones);
        EXPECT_EQ(leido.semilla, c.o.semilla);
        EXPECT_EQ(leido.entradas, c.huella);
        ASSERT_EQ(leido.maximos.size(), 2u);
    }

    // Without --partners a file of other inputs is refused by name; so is a
    // malformed one, with or without.
    std::string e = Error([&] { trvx::PrepararCompaneros(ruta, kHuella, {{5}}, {}, calculo.Funcion(), aviso); });
    EXPECT_EQ(e.rfind(ruta + " belongs to other inputs: ", 0), 0u) << e;
    EXPECT_NE(e.find("DatosEntrada.txt"), std::string::npos) << e;
    ap::EscribirFichero(ruta, "# trvx partners 1\n# permutations: 19\n");
    for (const auto& o : {trvx::OpcionesCompaneros{}, Opciones(19)}) {
        e = Error([&] { trvx::PrepararCompaneros(ruta, kHuella, {{5}}, o, calculo.Funcion(), aviso); });
        EXPECT_EQ(e.rfind(ruta + ": the file ends at line 2", 0), 0u) << e;
    }
}

TEST(FigurasCompaneros, PGivenComparesTheFiguresAsPrintedAndOnlyTheSelectedRowsHaveThem) {
    trvx::FicheroCompaneros f;
    f.permutaciones = 19;
    // Variable 4 group 2: ten figures at 20.0812 (as printed), nine below.
    // Variable 8 group 1: every figure below 3, group 3: every one at 50.
    trvx::MaximosCompanero cuatro{4, std::vector<double>(57, 1.0), {}}, ocho{8, std::vector<double>(57, 2.5), {}};
    for (int p = 0; p < 10; ++p) cuatro.maximos[19 + p] = 20.0812;
    for (int p = 0; p < 19; ++p) ocho.maximos[38 + p] = 50;
    f.maximos = {cuatro, ocho};
    const std::vector<trvx::FilaInforme> filas = {
        Fila(20.08123, 0, 4, 2, 8, 1),  // prints 20.0812: the ten figures reach it
        Fila(20.0813, 1, 8, 3, 4, 2),   // no figure of (4, 2) reaches it; all of (8, 3) do
        Fila(10, 2, 4, 1, 9, 1),        // 9 is not in the file
        Fila(9, 3, 4, 2, 8, 1),         // not selected
    };
    trvx::SeleccionCompaneros sel;
    sel.filas = {0, 1, 2};
    sel.significativas = 3;
    const trvx::FigurasCompaneros fig(f, filas, sel);
    EXPECT_EQ(fig.PDado(filas[0])[0], 11.0 / 20);
    EXPECT_EQ(fig.PDado(filas[0])[1], 1.0 / 20);
    EXPECT_EQ(fig.Mas(filas[0]), 11.0 / 20);
    EXPECT_EQ(fig.PDado(filas[1])[0], 1.0);
    EXPECT_EQ(fig.PDado(filas[1])[1], 1.0 / 20);
    EXPECT_EQ(fig.PDado(filas[2])[0], 1.0 / 20);
    EXPECT_TRUE(std::isnan(fig.PDado(filas[2])[1]));
    EXPECT_TRUE(std::isnan(fig.Mas(filas[2])));
    EXPECT_TRUE(std::isnan(fig.PDado(filas[3])[0]) && std::isnan(fig.Mas(filas[3])));
    EXPECT_EQ(fig.ConFiguras(), 2u);
    EXPECT_EQ(fig.Incompletas(), 1u);
    // A variable's own p_given is the one of its strongest row with figures.
    EXPECT_EQ(fig.PPropio(4), 11.0 / 20);
    EXPECT_EQ(fig.PPropio(8), 1.0 / 20);
    EXPECT_TRUE(std::isnan(fig.PPropio(9)));
    const auto lineas = trvx::LineasCompaneros(fig, sel, "p_fwer", "run/");
    ASSERT_EQ(lineas.size(), 3u);
    EXPECT_NE(lineas[0].find("19 permutations, seed 1"), std::string::npos) << lineas[0];
    EXPECT_NE(lineas[1].find("/ (19 + 1)"), std::string::npos) << lineas[1];
    EXPECT_NE(lineas[2].find("2 of the 3 family-wise significant rows (p_fwer <= 0.05) have them"), std::string::npos)
        << lineas[2];
    EXPECT_NE(lineas[2].find("in 1 row whose variables partners.tsv lacks (trvx report run/ --partners 19"),
              std::string::npos)
        << lineas[2];
}

TEST(SeleccionarCompaneros, SignificantRowsStrongestFirstUpToTheMembersLimitAndTheirVariablesOnce) {
    std::vector<trvx::FilaInforme> filas;
    for (std::uint64_t i = 0; i < 1210; ++i)
        filas.push_back(Fila(5000.0 - static_cast<double>(i), i, static_cast<std::int32_t>(1 + i % 7), 1,
                             static_cast<std::int32_t>(20 + i % 1100), 2));
    // Every other row is significant.
    const auto sel = trvx::SeleccionarCompaneros(filas, [](const trvx::FilaInforme& f) { return f.orden % 2 == 0; });
    EXPECT_EQ(sel.significativas, 605u);
    ASSERT_EQ(sel.filas.size(), 605u);
    EXPECT_EQ(sel.filas[1], 2u);
    // With the default limit of 5,000 members every significant row.
    const auto todas = trvx::SeleccionarCompaneros(filas, [](const trvx::FilaInforme&) { return true; });
    EXPECT_EQ(todas.significativas, 1210u);
    ASSERT_EQ(todas.filas.size(), 1210u);
    // Variables 1..7 and 20..1119, ascending, once each.
    ASSERT_EQ(todas.miembros.size(), 1107u);
    EXPECT_EQ(todas.miembros[6], trvx::Miembro{7});
    EXPECT_EQ(todas.miembros[7], trvx::Miembro{20});
    EXPECT_EQ(todas.miembros.back(), trvx::Miembro{1119});
    // 1,007 members: rows 0..999 (variables 1..7 and 20..1019); row 1000
    // would add variable 1020, and rows 1100.. hold counted ones again.
    const auto tope = trvx::SeleccionarCompaneros(filas, [](const trvx::FilaInforme&) { return true; }, 1007);
    EXPECT_EQ(tope.significativas, 1210u);
    ASSERT_EQ(tope.filas.size(), 1000u + 110u);
    EXPECT_EQ(tope.filas[999], 999u);
    EXPECT_EQ(tope.filas[1000], 1100u);
    EXPECT_EQ(tope.miembros.size(), 1007u);
    EXPECT_EQ(tope.miembros.back(), trvx::Miembro{1019});
    // One member: no row has a single variable.
    const auto uno = trvx::SeleccionarCompaneros(filas, [](const trvx::FilaInforme&) { return true; }, 1);
    EXPECT_TRUE(uno.filas.empty());
    EXPECT_TRUE(uno.miembros.empty());
}

TEST(RedactarVeredicto, TheCountsAndNamesOfEveryCase) {
    const auto nombre = [](std::int32_t v) { return "rs" + std::to_string(v); };
    const auto texto = [](const std::vector<std::string>& s) {
        std::string t;
        for (const auto& x : s) t += x + "\n";
        return t;
    };
    trvx::DatosVeredicto d;
    d.criterio = "p_bonferroni";
    d.nombre = nombre;
    d.orden = "trvx report run/ --partners 199";
    // A null set, with the test run or not.
    std::string t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("Nothing in this run is significant"), std::string::npos) << t;
    EXPECT_NE(t.find("p_bonferroni <= 0.05"), std::string::npos) << t;
    EXPECT_NE(t.find("not run: trvx report run/ --partners 199"), std::string::npos) << t;
    d.ejecutada = true;
    t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("Nothing in this run is significant"), std::string::npos) << t;
    EXPECT_EQ(t.find("not run"), std::string::npos) << t;

    // Significant rows, the test not run.
    d.ejecutada = false;
    d.criterio = "p_fwer";
    d.significativas = 12;
    t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("12 rows reach the family-wise 5% level (p_fwer <= 0.05)"), std::string::npos) << t;
    EXPECT_NE(t.find("not run: trvx report run/ --partners 199"), std::string::npos) << t;

    // A single-variable effect in four rows, one of them also explained by
    // its partner; five rows beyond either: two interactions, two of two
    // effects together, one not tested against the two effects; two
    // significant rows not tested.
    d.ejecutada = true;
    const double a = 0.6, b = 1.0 / 20, x = NAN;
    d.probadas = {{"rs5 AA x rs8 GG", {5, 8}, {a, b}, x, "", {}},       {"rs5 AA x rs9 TT", {5, 9}, {a, b}, x, "", {}},
                  {"rs3 CC x rs4 AG", {3, 4}, {b, b}, 0.3, "", {}},     {"rs5 AA x rs1 GG", {5, 1}, {a, b}, x, "", {}},
                  {"rs6 AA x rs7 CC", {6, 7}, {b, 0.04}, 0.01, "", {}}, {"rs9 TT x rs5 AA", {9, 5}, {0.2, a}, x, "", {}},
                  {"rs2 AA x rs3 CC", {2, 3}, {0.07, 0.5}, x, "", {}},  {"rs2 AA x rs4 GG", {2, 4}, {b, b}, x, "why", {}},
                  {"rs11 AG x rs12 GG", {11, 12}, {b, b}, 0.02, "", {}}, {"rs13 AG x rs14 GG", {13, 14}, {b, b}, 0.5, "", {}}};
    t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("Of those, 5 rows have beyond <= 0.05"), std::string::npos) << t;
    EXPECT_NE(t.find("the strongest rs3 CC x rs4 AG (beyond 0.05)"), std::string::npos) << t;
    EXPECT_NE(t.find("2 rows not tested"), std::string::npos) << t;
    EXPECT_NE(t.find("(p_given > 0.05): rs5 (4 rows), rs9 (1 row), rs2 (1 row), rs3 (1 row)."), std::string::npos)
        << t;
    EXPECT_NE(t.find("Of these, 2 rows are interaction: stronger than both variants' own effects together (p_add <= "
                     "0.05), the strongest rs6 AA x rs7 CC (p_add 0.01); 2 rows are no more than two single-variable "
                     "effects together (p_add > 0.05), the strongest rs3 CC x rs4 AG (p_add 0.3); 1 row is beyond "
                     "either variant, not tested against the two effects, the strongest rs2 AA x rs4 GG (why)."),
              std::string::npos)
        << t;
    // One kind alone.
    d.probadas = {{"rs3 CC x rs4 AG", {3, 4}, {b, b}, 0.05, "", {}}};
    t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("Of these, 1 row is interaction: stronger than both variants' own effects together (p_add <= "
                     "0.05), the strongest rs3 CC x rs4 AG (p_add 0.05)."),
              std::string::npos)
        << t;
    // None beyond: said so, and no sentence on the kinds.
    d.probadas = {{"rs5 AA x rs8 GG", {5, 8}, {a, b}, x, "", {}}};
    d.significativas = 1;
    t = texto(trvx::RedactarVeredicto(d));
    EXPECT_NE(t.find("1 row reaches"), std::string::npos) << t;
    EXPECT_NE(t.find("none has beyond <= 0.05"), std::string::npos) << t;
    EXPECT_NE(t.find("rs5 (1 row)"), std::string::npos) << t;
    EXPECT_EQ(t.find("single-variable effects together"), std::string::npos) << t;
}

namespace {

trvx::FilaInforme Trio(double minZ2, std::uint64_t orden, std::array<std::int32_t, 3> X, std::array<int, 3> G) {
    trvx::FilaInforme f;
    f.clave = minZ2;
    f.orden = orden;
    for (std::size_t i = 0; i < 3; ++i) {
        f.X[i] = X[i];
        f.G[i] = static_cast<std::int8_t>(G[i]);
    }
    return f;
}

}  // namespace

TEST(MiembrosInforme, ATriplesMembersTheirFiguresAndTheSetsThatExplainIt) {
    // Members in lexicographic order of the positions, with their groups' tuples.
    const trvx::FilaInforme fila = Trio(30, 0, {2, 5, 9}, {1, 3, 2});
    const trvx::MiembroFila m1 = trvx::MiembroDeFila(fila, 3, 0), m2 = trvx::MiembroDeFila(fila, 3, 1),
                            m3 = trvx::MiembroDeFila(fila, 3, 2);
    EXPECT_EQ(m1.variables, (trvx::Miembro{2, 5}));
    EXPECT_EQ(m1.tupla, 2u);  // groups 1, 3
    EXPECT_EQ(m2.variables, (trvx::Miembro{2, 9}));
    EXPECT_EQ(m2.tupla, 1u);  // groups 1, 2
    EXPECT_EQ(m3.variables, (trvx::Miembro{5, 9}));
    EXPECT_EQ(m3.tupla, 7u);  // groups 3, 2
    const auto sel = trvx::SeleccionarCompaneros({fila, Trio(20, 1, {2, 5, 11}, {1, 1, 1})},
                                                 [](const trvx::FilaInforme&) { return true; }, trvx::kMiembrosCompaneros, 3);
    EXPECT_EQ(sel.miembros, (std::vector<trvx::Miembro>{{2, 5}, {2, 9}, {2, 11}, {5, 9}, {5, 11}}));
    // The limit counts members, sets of variables: the second row would add
    // two to the first's three; a third row of counted members still gets figures.
    const auto tope = trvx::SeleccionarCompaneros({fila, Trio(20, 1, {2, 5, 11}, {1, 1, 1}), Trio(10, 2, {2, 5, 9}, {2, 2, 2})},
                                                  [](const trvx::FilaInforme&) { return true; }, 4, 3);
    EXPECT_EQ(tope.filas, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(tope.miembros.size(), 3u);
    // The defaults: a member of K - 1 variables costs 3^(K - 2) single sweeps.
    EXPECT_EQ(trvx::MiembrosPorDefecto(2), 5000);
    EXPECT_EQ(trvx::MiembrosPorDefecto(3), 1666);
    EXPECT_EQ(trvx::MiembrosPorDefecto(4), 555);
    EXPECT_EQ(trvx::MiembrosPorDefecto(5), 185);

    // The smallest sets whose every member explains the row.
    struct Caso {
        std::vector<double> p;
        std::vector<trvx::Miembro> explican;
    };
    const double si = 0.5, no = 0.05;
    for (const Caso& c : {Caso{{si, si, no}, {{2}}},                  // both members holding 2
                          Caso{{si, no, si}, {{5}}},                  // (2 5) and (5 9)
                          Caso{{no, si, si}, {{9}}},
                          Caso{{si, no, no}, {{2, 5}}},               // the pair alone
                          Caso{{no, no, si}, {{5, 9}}},
                          Caso{{si, si, si}, {{2}, {5}, {9}}},
                          Caso{{no, no, no}, {}},
                          Caso{{si, NAN, si}, {}}}) {
        EXPECT_EQ(trvx::ExplicanFila(fila, 3, c.p), c.explican) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    }
    // K = 4: a pair explains when both members of 3 holding it do.
    trvx::FilaInforme cuatro = Trio(30, 0, {2, 5, 9}, {1, 1, 1});
    cuatro.X[3] = 12;
    cuatro.G[3] = 1;
    // Members: (2 5 9), (2 5 12), (2 9 12), (5 9 12).
    EXPECT_EQ(trvx::ExplicanFila(cuatro, 4, {si, si, no, no}), (std::vector<trvx::Miembro>{{2, 5}}));
    EXPECT_EQ(trvx::ExplicanFila(cuatro, 4, {no, si, no, no}), (std::vector<trvx::Miembro>{{2, 5, 12}}));

    // The figures: p_given of each member against its own tuple's maxima;
    // a variable's own the smallest among the members that hold it.
    trvx::FicheroCompaneros f;
    f.permutaciones = 19;
    f.tamano = 3;
    const auto maximos = [](std::int32_t a, std::int32_t b, std::size_t tupla, double valor) {
        trvx::MaximosCompanero m{a, std::vector<double>(9 * 19, 0.0), {b}};
        for (std::size_t p = 0; p < 19; ++p) m.maximos[tupla * 19 + p] = p < 9 ? valor : 0;
        return m;
    };
    f.maximos = {maximos(2, 5, 2, 40), maximos(2, 9, 1, 40), maximos(5, 9, 7, 1)};
    trvx::SeleccionCompaneros una;
    una.filas = {0};
    una.significativas = 1;
    const trvx::FigurasCompaneros fig(f, {fila}, una);
    EXPECT_EQ(fig.K(), 3);
    EXPECT_EQ(fig.PDado(fila), (std::vector<double>{0.5, 0.5, 0.05}));
    EXPECT_EQ(fig.Mas(fila), 0.5);
    EXPECT_EQ(fig.PPropio(2), 0.5);
    EXPECT_EQ(fig.PPropio(5), 0.05);
    EXPECT_EQ(fig.PPropio(9), 0.05);
    const auto lineas = trvx::LineasCompaneros(fig, una, "p_fwer", "run/");
    EXPECT_NE(lineas[1].find("beyond = the largest of p_given_1 to p_given_3"), std::string::npos) << lineas[1];
    EXPECT_NE(lineas[1].find("does not say the 3 variants interact"), std::string::npos) << lineas[1];
}

TEST(MiembrosInforme, AFileOfAnotherSizeIsRefusedWithoutPartnersAndRebuiltWithThem) {
    ap::DirectorioTemporal dir;
    const std::string ruta = dir / "partners.tsv";
    CalculoFalso calculo;
    std::string aviso;
    ASSERT_TRUE(trvx::PrepararCompaneros(ruta, kHuella, {{2}, {5}}, Opciones(19), calculo.Funcion(), aviso));
    // A triple scan's report on the pair scan's file, and the other way round.
    std::string e = Error([&] { trvx::PrepararCompaneros(ruta, kHuella, {{2, 5}}, {}, calculo.Funcion(), aviso, nullptr, 3); });
    EXPECT_EQ(e, ruta + " is of a scan of 2 variables (K = 2), this run of 3; run trvx report --partners N again for "
                        "this run, or remove the file");
    auto f = trvx::PrepararCompaneros(ruta, kHuella, {{2, 5}, {2, 9}}, Opciones(19), calculo.Funcion(), aviso, nullptr, 3);
    ASSERT_TRUE(f);
    EXPECT_NE(aviso.find("was of a scan of 2 variables; built afresh"), std::string::npos) << aviso;
    EXPECT_NE(aviso.find("2 members of 2 variables swept"), std::string::npos) << aviso;
    EXPECT_EQ(f->tamano, 3);
    EXPECT_EQ(calculo.pedidas.back(), (std::vector<trvx::Miembro>{{2, 5}, {2, 9}}));
    e = Error([&] { trvx::PrepararCompaneros(ruta, kHuella, {{2}}, {}, calculo.Funcion(), aviso); });
    EXPECT_EQ(e.rfind(ruta + " is of a scan of 3 variables (K = 3), this run of 2", 0), 0u) << e;
}

TEST(MiembrosInforme, TheVerdictOfTriplesNamesTheVariantsAndThePairsThatExplainTheirRows) {
    trvx::DatosVeredicto d;
    d.criterio = "p_fwer";
    d.nombre = [](std::int32_t v) { return "rs" + std::to_string(v); };
    d.orden = "trvx report run/ --partners 199";
    d.K = 3;
    d.significativas = 2000;
    std::string t;
    for (const auto& s : trvx::RedactarVeredicto(d)) t += s + "\n";
    EXPECT_NE(t.find("2,000 rows reach the family-wise 5% level (p_fwer <= 0.05)."), std::string::npos) << t;
    EXPECT_NE(t.find("more than the effect of 2 of its variants"), std::string::npos) << t;
    d.ejecutada = true;
    const auto fila = [](std::vector<std::int32_t> v, std::vector<double> p, std::vector<trvx::Miembro> e) {
        return trvx::FilaVeredicto{"row", std::move(v), std::move(p), NAN, "", std::move(e)};
    };
    for (int i = 0; i < 1984; ++i) d.probadas.push_back(fila({50, 60 + i, 4000 + i}, {0.5, 0.6, 0.05}, {{50}}));
    d.probadas.insert(d.probadas.begin(), trvx::FilaVeredicto{"rs1 AG \xC3\x97 rs2 AG \xC3\x97 rs3 GG", {1, 2, 3},
                                                              {0.05, 0.05, 0.05}, NAN, "", {}});
    for (int i = 0; i < 7; ++i) d.probadas.push_back(fila({10, 200, 300 + i}, {0.05, 0.05, 0.4}, {{10, 200}}));
    t.clear();
    for (const auto& s : trvx::RedactarVeredicto(d)) t += s + "\n";
    EXPECT_NE(t.find("Of those, 1 row is beyond every member of 2 variables (beyond <= 0.05"), std::string::npos) << t;
    EXPECT_NE(t.find("the strongest rs1 AG \xC3\x97 rs2 AG \xC3\x97 rs3 GG (beyond 0.05); 8 rows not tested."),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("(p_given > 0.05 in every member that holds it): rs50 (1,984 rows)."), std::string::npos) << t;
    EXPECT_NE(t.find("(p_given > 0.05 in every member that holds them all): rs10 \xC3\x97 rs200 (7 rows)."),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Beyond every 2 does not say that the 3 variants interact"), std::string::npos) << t;
}
