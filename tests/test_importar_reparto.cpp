// Which individual goes into which study file: phenotypes, strata from a
// cluster file, filter controls named in a file or drawn with a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "control/ErrorFatal.h"
#include "importar/Reparto.h"

using namespace trvx;

namespace {

using Posiciones = std::vector<std::uint32_t>;

// Builds one individual per character: the character is the phenotype and the index gives the IID,
// so position 3 is always "i3". A '.' becomes "-9". This lets the tests write expected results
// directly as string positions.
std::vector<Individuo> Individuos(const std::string& fenotipos) {
    std::vector<Individuo> v;
    for (std::size_t i = 0; i < fenotipos.size(); ++i)
        v.push_back({"f", "i" + std::to_string(i), fenotipos[i] == '.' ? "-9" : std::string(1, fenotipos[i])});
    return v;
}

// Rows of a side file, numbered from 1 in list order, with the FID and IID scheme of Individuos so
// that number i matches position i. A number past the end of the data names an individual who is
// absent from it.
std::vector<EntradaIndividuo> Filas(const std::vector<std::pair<int, std::string>>& filas) {
    std::vector<EntradaIndividuo> v;
    std::int64_t linea = 0;
    for (const auto& [i, valor] : filas) v.push_back({"f", "i" + std::to_string(i), valor, ++linea});
    return v;
}

OpcionesReparto OpcionesDe(const std::string& origen) {
    OpcionesReparto o;
    o.origen = origen;
    return o;
}

// Gives the text of the refusal, or an empty string when the split succeeds. An unexpected success
// therefore also fails the caller's search for its message.
std::string Fallo(const std::vector<Individuo>& ind, const OpcionesReparto& o) {
    try {
        RepartirIndividuos(ind, o);
    } catch (const ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

}  // namespace

TEST(Reparto, UnEstudioCasosYControlesEnElOrdenDeLosDatos) {
    // 0, -9 and anything but 1 or 2 is a missing phenotype.
    auto ind = Individuos("21.2x1012");
    // Equal to 2 as a number but not as text: position 4 must land in neither list.
    ind[4].fenotipo = "2.0";
    const Reparto r = RepartirIndividuos(ind, OpcionesDe("p.fam"));
    ASSERT_EQ(r.estudios.size(), 1u);
    EXPECT_EQ(r.estudios[0].F, (Posiciones{0, 3, 8}));
    EXPECT_EQ(r.estudios[0].C, (Posiciones{1, 5, 7}));
    EXPECT_TRUE(r.estudios[0].CF.empty());
    // Positions 2 ("-9"), 4 ("2.0") and 6 ("0").
    EXPECT_EQ(r.sinFenotipo, 3);
    EXPECT_EQ(r.sinAgrupacion, 0);
}

TEST(Reparto, EstudiosEnOrdenDeAparicionEnElFicheroDeAgrupaciones) {
    const auto ind = Individuos("1212.21212");
    OpcionesReparto o = OpcionesDe("p.fam");
    // Cluster "norte" appears first in the file though its first member comes
    // late in the data; individual 9 has no cluster, 4 no phenotype, 42 and
    // 50 are not in the data, so that cluster "oeste" makes no study.
    o.agrupaciones = Filas({{7, "norte"}, {0, "sur"}, {1, "sur"}, {2, "norte"}, {3, "sur"}, {4, "sur"},
                            {50, "oeste"}, {5, "sur"}, {6, "norte"}, {8, "este"}, {42, "este"}});
    // Written by hand because Filas only makes IIDs from a number. It is matched by IID to the
    // individual appended at position 10, and gives "este" its only case beside control 8; a study
    // without cases is refused.
    o.agrupaciones->push_back({"f", "i8b", "este", 11});
    auto ind2 = ind;
    ind2.push_back({"f", "i8b", "2"});
    ind2[8].fenotipo = "1";
    const Reparto r = RepartirIndividuos(ind2, o);
    ASSERT_EQ(r.estudios.size(), 3u);
    EXPECT_EQ(r.estudios[0].nombre, "norte");
    EXPECT_EQ(r.estudios[0].F, (Posiciones{7}));
    EXPECT_EQ(r.estudios[0].C, (Posiciones{2, 6}));
    EXPECT_EQ(r.estudios[1].nombre, "sur");
    EXPECT_EQ(r.estudios[1].F, (Posiciones{1, 3, 5}));
    EXPECT_EQ(r.estudios[1].C, (Posiciones{0}));
    EXPECT_EQ(r.estudios[2].nombre, "este");
    EXPECT_EQ(r.estudios[2].F, (Posiciones{10}));
    EXPECT_EQ(r.estudios[2].C, (Posiciones{8}));
    EXPECT_EQ(r.sinFenotipo, 1);
    // Position 9 is a case, yet without a cluster it enters no study and is only counted.
    EXPECT_EQ(r.sinAgrupacion, 1);
    // The rows for 42 and 50. "este" also has members in the data, so only "oeste" is reported as
    // an absent cluster.
    EXPECT_EQ(r.agrupadosAusentes, 2);
    EXPECT_EQ(r.agrupacionesAusentes, (std::vector<std::string>{"oeste"}));
}

TEST(Reparto, ControlesDeFiltroNombradosEnUnFichero) {
    const auto ind = Individuos("1211121");
    OpcionesReparto o = OpcionesDe("p.fam");
    // The file names 6 before 2, but CF is expected in data order, and both leave C.
    o.controlesFiltro = Filas({{6, ""}, {2, ""}});
    const Reparto r = RepartirIndividuos(ind, o);
    EXPECT_EQ(r.estudios[0].F, (Posiciones{1, 5}));
    EXPECT_EQ(r.estudios[0].C, (Posiciones{0, 3, 4}));
    EXPECT_EQ(r.estudios[0].CF, (Posiciones{2, 6}));
}

TEST(Reparto, FallosDeLosEstudiosYDelFicheroDeControles) {
    struct Caso {
        const char* fenotipos;
        std::vector<std::pair<int, std::string>> agrupaciones;  // empty: one study
        std::vector<std::pair<int, std::string>> filtro;        // empty: no filter controls
        const char* mensaje;
    };
    // The start of each message names the file to correct: the data for a single study, the
    // cluster file when there are strata, the filter file with its line for a bad row. A filter
    // control must be in the data, have phenotype 1 and belong to a study, and may not use up the
    // study's controls: in "2111", setting 1, 2 and 3 aside leaves none.
    const std::vector<Caso> casos = {
        {"1111", {}, {}, "p.fam: study 1 has no cases"},
        {"2.22", {}, {}, "p.fam: study 1 has no controls"},
        {"2121", {{0, "a"}, {1, "a"}, {2, "b"}}, {}, "w.txt: study 2 (cluster b) has no controls"},
        {"2121", {{3, "a"}, {0, "b"}, {1, "b"}}, {}, "w.txt: study 1 (cluster a) has no cases"},
        {"2111", {}, {{0, ""}}, "k.txt line 1: IID i0 is not a control"},
        {"21.1", {}, {{1, ""}, {2, ""}}, "k.txt line 2: IID i2 is not a control"},
        {"2111", {}, {{3, ""}, {9, ""}}, "k.txt line 2: IID i9 is not in p.fam"},
        {"2111", {{0, "a"}, {1, "a"}, {2, "a"}}, {{3, ""}}, "k.txt line 1: IID i3 is a control in no study"},
        {"2111", {}, {{1, ""}, {2, ""}, {3, ""}}, "p.fam: study 1 has no controls besides its filter controls"},
        {"2111", {{0, "a"}, {1, "a"}, {2, "a"}, {3, "b"}}, {{1, ""}}, "w.txt: study 2 (cluster b) has no cases"},
    };
    for (const auto& c : casos) {
        OpcionesReparto o = OpcionesDe("p.fam");
        // An empty list stands for an option not given, so the field stays untouched instead of
        // receiving a list without rows.
        if (!c.agrupaciones.empty()) {
            o.agrupaciones = Filas(c.agrupaciones);
            o.rutaAgrupaciones = "w.txt";
        }
        if (!c.filtro.empty()) {
            o.controlesFiltro = Filas(c.filtro);
            o.rutaControlesFiltro = "k.txt";
        }
        const std::string msg = Fallo(Individuos(c.fenotipos), o);
        EXPECT_NE(msg.find(c.mensaje), std::string::npos) << c.fenotipos << ": " << msg;
    }
}

TEST(Reparto, CuotaDeControlesDeFiltroPorEstudioConSemilla) {
    // Two strata: 20 controls in "a", 9 in "b".
    std::string fen;
    std::vector<std::pair<int, std::string>> grupos;
    for (int i = 0; i < 35; ++i) {
        // Cases fall at 0, 6, 12 and 18 in "a" (24 individuals, 20 controls) and at 24 and 30 in
        // "b" (11 individuals, 9 controls).
        fen += i % 6 == 0 ? '2' : '1';
        grupos.emplace_back(i, i < 24 ? "a" : "b");
    }
    const auto ind = Individuos(fen);
    auto reparto = [&](std::uint64_t semilla) {
        OpcionesReparto o = OpcionesDe("p.fam");
        o.agrupaciones = Filas(grupos);
        o.cuotaFiltro = 0.3;
        o.semilla = semilla;
        return RepartirIndividuos(ind, o);
    };
    const Reparto r = reparto(11);
    ASSERT_EQ(r.estudios.size(), 2u);
    // 0.3 of 20 is 6; 0.3 of 9 is 2.7, which gives 3, so "b" tells rounding from truncation.
    const std::size_t controles[2] = {20, 9}, apartados[2] = {6, 3};  // round(0.3 n)
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& e = r.estudios[k];
        EXPECT_EQ(e.CF.size(), apartados[k]);
        EXPECT_EQ(e.C.size() + e.CF.size(), controles[k]);
        EXPECT_TRUE(std::is_sorted(e.C.begin(), e.C.end()));
        EXPECT_TRUE(std::is_sorted(e.CF.begin(), e.CF.end()));
        std::set<std::uint32_t> todos(e.C.begin(), e.C.end());
        todos.insert(e.CF.begin(), e.CF.end());
        // The sizes of C and CF already add up to this number, so a union just as large proves
        // that no control is in both.
        EXPECT_EQ(todos.size(), controles[k]);
        for (const auto i : todos) EXPECT_EQ(ind[i].fenotipo, "1");
    }
    // The same seed gives the same split; the draw does depend on the seed.
    EXPECT_EQ(reparto(11).estudios[0].CF, r.estudios[0].CF);
    EXPECT_EQ(reparto(11).estudios[1].CF, r.estudios[1].CF);
    std::set<Posiciones> distintos;
    // Two seeds may draw the same set by chance, so the test asks only for more than one distinct
    // result among six.
    for (std::uint64_t s = 1; s <= 6; ++s) distintos.insert(reparto(s).estudios[0].CF);
    EXPECT_GT(distintos.size(), 1u);
}

TEST(Reparto, SorteoDePosiciones) {
    // Includes the limits: drawing every position (10 of 10, 1 of 1), none (0 of 7) and all but
    // one.
    for (const auto& [n, m] : {std::pair{10u, 3u}, {10u, 10u}, {1u, 1u}, {7u, 0u}, {1000u, 999u}}) {
        const auto p = SortearPosiciones(n, m, 5);
        EXPECT_EQ(p.size(), m);
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_EQ(std::set<std::uint32_t>(p.begin(), p.end()).size(), m);
        // A draw of 0 has no last element. For the others, the order checked above makes the last
        // the largest, so this one comparison bounds them all.
        if (!p.empty()) {
            EXPECT_LT(p.back(), n);
        }
        EXPECT_EQ(SortearPosiciones(n, m, 5), p);
    }
    // Every position can be drawn.
    std::set<std::uint32_t> vistas;
    // With uniform draws, a given position would be missed by all 200 seeds with probability
    // (7/8)^200, about 2.5e-12. The seeds are fixed, so the outcome does not vary between runs.
    for (std::uint64_t s = 0; s < 200; ++s) vistas.insert(SortearPosiciones(8, 1, s)[0]);
    EXPECT_EQ(vistas.size(), 8u);
}
