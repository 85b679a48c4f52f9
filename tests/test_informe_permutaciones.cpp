// The family-wise p-value from the permutations of a run: the reader of
// permutations.tsv on hand-written texts, p_fwer and its 5% level against
// their definitions, and the report end to end with a whole file and with
// the part files of a split run, and the files it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "control/ErrorFatal.h"
#include "informe/cifras/Permutaciones.h"
#include "informe_apoyo.h"
#include "informe_corrida.h"
#include "informe_permutado.h"

using namespace informe_apoyo;
using namespace informe_corrida;
using namespace informe_permutado;

namespace {

// Returns the detail of the error, or an empty string when the text is accepted. The name passed
// here is the one that each message is expected to start with.
std::string ErrorDe(const std::string& texto) {
    try {
        trvx::LeerPermutaciones(texto, "permutations.tsv");
    } catch (const trvx::ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

TEST(LeerPermutaciones, WholeFilesAndPartsAreReadAndEveryFaultIsNamedByLine) {
    const std::vector<std::string> T = {"12.5", "nan", "9.25", "-nan", "inf", "3"};
    // Row i of the text carries T[i - 1], numbered from 1. The helper's seed is 7 unless another
    // is given.
    const auto f = trvx::LeerPermutaciones(TextoPermutaciones(T, {"parameters 1 2 DatosEntrada.txt"}), "p.tsv");
    EXPECT_EQ(f.permutaciones, 6u);
    EXPECT_EQ(f.semilla, 7u);
    // Zero parts marks a whole file, while a part file holds its own number and the number of
    // parts.
    EXPECT_EQ(f.partes, 0u);
    EXPECT_EQ(f.entradas, std::vector<std::string>{"parameters 1 2 DatosEntrada.txt"});
    ASSERT_EQ(f.maximos.size(), 6u);
    EXPECT_EQ(f.maximos[0], 12.5);
    // "nan" and "-nan" are both read as NaN. They need isnan because a comparison for equality
    // would fail even when the reading is right.
    EXPECT_TRUE(std::isnan(f.maximos[1]) && std::isnan(f.maximos[3]));
    EXPECT_EQ(f.maximos[4], INFINITY);
    // Part 2 of 4 holds every fourth permutation from number 2 on: 2 and 6 of the six, whose
    // figures are "nan" and "3".
    const auto p = trvx::LeerPermutaciones(TextoPermutaciones(T, {"x"}, 7, 2, 4), "p.tsv");
    EXPECT_EQ(p.parte, 2u);
    EXPECT_EQ(p.partes, 4u);
    ASSERT_EQ(p.maximos.size(), 2u) << "permutations 2 and 6";
    EXPECT_TRUE(std::isnan(p.maximos[0]));
    EXPECT_EQ(p.maximos[1], 3.0);

    const std::string bien = TextoPermutaciones({"1", "2", "3"}, {"a b c"});
    // Replaces the first occurrence in a copy, so the base text stays whole for the next case. The
    // piece sought must be present, since replace throws when find gives npos.
    auto cambiar = [&](const std::string& de, const std::string& a) {
        std::string t = bien;
        t.replace(t.find(de), de.size(), a);
        return t;
    };
    struct Caso {
        const char* nombre;
        std::string texto;
        const char* dice;
    };
    const Caso casos[] = {
        {"empty", "", "the file ends at line 0, before the row"},
        {"another first line", cambiar("permutations 1", "permutations 2"), "line 1: the first line"},
        {"no count", cambiar("# permutations: 3", "# permutations: three"), "line 3: \"three\" is no whole number"},
        {"no permutations", TextoPermutaciones({}, {"a"}), "line 3: a run of no permutations"},
        {"a negative seed", cambiar("# seed: 7", "# seed: -7"), "line 4"},
        {"a seed beyond 64 bits", cambiar("# seed: 7", "# seed: 18446744073709551616"), "line 4"},
        {"a part K beyond P", cambiar("# studies", "# part: 3 of 2\n# studies"), "line 5: \"3 of 2\" is no part"},
        {"no input lines", cambiar("# input a b c\n", ""), "line 7: \"# input ...\" expected"},
        {"rows out of order", cambiar("1\t1\n2\t2\n", "2\t2\n1\t1\n"), "line 9: permutation 1 expected, 2 found"},
        {"a row missing", cambiar("3\t3\n", ""), "permutation 3 is missing"},
        {"a row too many", bien + "4\t4\n", "line 12: permutation 4 beyond the file's 3"},
        {"a figure that is no number", cambiar("2\t2", "2\ttwo"), "line 10: \"2\ttwo\" is no row"},
        {"a row with a carriage return", cambiar("2\t2", "2\t2\r"), "line 10"},
        {"no header row", cambiar("permutation\tmax_min_Z2\n", ""), "line 8: \"# input ...\" expected"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string e = ErrorDe(c.texto);
        EXPECT_NE(e.find(c.dice), std::string::npos) << e;
        // rfind with position 0 finds the name only at the very start, so this tests that the
        // message begins with the file name.
        EXPECT_EQ(e.rfind("permutations.tsv", 0), 0u) << e;
    }
    // The unchanged base text must be accepted, or the altered cases could fail for a reason other
    // than their change.
    EXPECT_EQ(ErrorDe(bien), "");
}

// p_fwer = (1 + #{T >= x}) / (N + 1) over printed figures, NaN maxima below
// every figure; the level X is such that x >= X exactly when p_fwer <= 0.05.
TEST(MaximosPermutados, FamilyWisePAndItsFivePercentLevelAgreeForEveryPrintedFigure) {
    std::mt19937_64 azar(5);
    for (int vuelta = 0; vuelta < 200; ++vuelta) {
        // N runs from 19 to 138. With 19 permutations the least p is 1/20 = 0.05, so a 5% level
        // exists in every round and the assertion on X can be strict.
        const std::size_t N = 19 + azar() % 120;
        std::vector<double> T;
        std::vector<double> figuras = {0.0, INFINITY, NAN};
        for (std::size_t i = 0; i < N; ++i) {
            // About one maximum in ten is NaN; the others lie between 0 and 39.99.
            const int clase = static_cast<int>(azar() % 10);
            // Printed figures of a few digits, so that ties are common.
            const double t = clase == 0 ? NAN : Numero(TextoG(std::round((azar() % 4000) / 100.0 * 100) / 100));
            T.push_back(t);
            if (!std::isnan(t)) {
                // Three probes around each maximum: the figure itself, the next double, which
                // prints the same and must count as a tie, and one a millionth lower, which may
                // print as another figure. At six digits 9.99 drops to 9.98999 while 12.34 stays
                // 12.34.
                figuras.push_back(t);
                figuras.push_back(std::nextafter(t, INFINITY));
                figuras.push_back(Numero(TextoG(t * (1 - 1e-6))));
            }
        }
        const trvx::MaximosPermutados m(T, 3);
        const auto X = m.Nivel5();
        ASSERT_TRUE(X.has_value()) << "N = " << N;
        // The level itself and a figure just below it are probed too, since an error of one
        // printed step would show there.
        figuras.push_back(*X);
        figuras.push_back(Numero(TextoG(*X * (1 - 1e-6))));
        for (const double x : figuras) {
            // The expected count uses the figure as printed and read back, while Pfwer is given
            // the raw one, so Pfwer has to do the same rounding itself.
            const double impreso = Numero(TextoG(x));
            std::size_t c = 0;
            // A NaN maximum fails the comparison and adds nothing, so it ranks below every figure.
            // A NaN figure is the opposite case: all N maxima count against it and p is 1.
            for (const double t : T) c += !std::isnan(impreso) && t >= impreso;
            if (std::isnan(impreso)) c = N;
            const double p = (1.0 + static_cast<double>(c)) / (static_cast<double>(N) + 1.0);
            ASSERT_EQ(m.Pfwer(x), p) << x;
            // Both directions are checked. For N = 39, p is (1 + c) / 40, so x may have at most
            // one maximum at or above it to reach 5%.
            ASSERT_EQ(impreso >= *X, p <= 0.05) << "x " << x << " X " << *X << " N " << N;
        }
    }
}

TEST(MaximosPermutados, TooFewPermutationsReachNoFivePercent) {
    // Even a figure above all ten maxima gets 1/11, about 0.09, so there is no level to give and
    // the optional stays empty.
    const trvx::MaximosPermutados diez(std::vector<double>(10, 4.0), 9);
    EXPECT_FALSE(diez.Nivel5().has_value());
    EXPECT_EQ(diez.Linea(),
              "permutations: 10 (seed 9); family-wise 5%: out of reach, the smallest p_fwer of 10 permutations is "
              "1/11 = 0.0909091");
    EXPECT_EQ(diez.Pfwer(5), 1.0 / 11);
    // Ties count against the figure: all ten maxima are >= 4, which gives 11/11 = 1.
    EXPECT_EQ(diez.Pfwer(4), 1.0);
    // 19 permutations: above all of them p_fwer is 1/20 = 0.05.
    const trvx::MaximosPermutados diecinueve(std::vector<double>(19, 4.0), 1);
    EXPECT_EQ(diecinueve.Linea(), "permutations: 19 (seed 1); family-wise 5%: min_Z2 >= 4.00001");
    EXPECT_TRUE(diecinueve.Familiar5(4.00001));
    // 4.000004 is above 4 but prints as 4, so it ties with all 19 maxima and does not pass,
    // although as a raw double it is larger.
    EXPECT_FALSE(diecinueve.Familiar5(4.000004));
    // The next printed figure above 9.99999 is 10; above 0, the least double.
    EXPECT_EQ(*trvx::MaximosPermutados(std::vector<double>(19, 9.99999), 1).Nivel5(), 10.0);
    // Zero has no neighbour at a fixed number of digits, so the level is the smallest positive
    // double.
    EXPECT_EQ(*trvx::MaximosPermutados(std::vector<double>(19, 0.0), 1).Nivel5(), 4.9406564584124654e-324);
    // With only NaN maxima, any figure from 0 up lies above all of them and gets 1/20, so the
    // level is 0 itself.
    EXPECT_EQ(*trvx::MaximosPermutados(std::vector<double>(19, NAN), 1).Nivel5(), 0.0);
}

TEST(InformePermutaciones, EveryRowGetsItsFamilyWisePWholeOrFromTheParts) {
    CorridaPermutada cp;
    ASSERT_FALSE(cp.huella.empty());
    // The first report is made before any permutations file exists. It gives the figures to build
    // the maxima from and the text that the later report must match apart from what permutations
    // add.
    ASSERT_EQ(cp.run.Informar().estado, 0);
    const std::string sin = ap::LeerFichero(cp.run.dir / "report.tsv");
    const Informe antes = LeerInforme(cp.run.dir / "report.tsv");
    // Only neighbours are compared, which is enough because rows with equal figures stand together
    // in a ranked report.
    std::vector<std::string> u;  // the distinct figures of the rows, strongest first
    for (const auto& f : antes.filas)
        if (u.empty() || u.back() != f.at("min_Z2")) u.push_back(f.at("min_Z2"));
    // The maxima below are built from u[1], u[3] and u[4], and some rows must remain that miss the
    // 5% level.
    ASSERT_GE(u.size(), 6u);
    // 39 permutations: ties with two rows, figures between rows, NaN maxima.
    std::vector<std::string> T = {u[1], u[3], TextoG((Numero(u[3]) + Numero(u[4])) / 2), "nan", "-nan", "0"};
    while (T.size() < 39) T.push_back(TextoG(Numero(u.back()) * 0.5));
    // The maxima are shuffled with a fixed seed, so the result cannot lean on their order in the
    // file and stays the same from run to run.
    std::shuffle(T.begin(), T.end(), std::mt19937_64(2));
    cp.Escribir("permutations.tsv", TextoPermutaciones(T, cp.huella));

    const auto e = cp.run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::string con = ap::LeerFichero(cp.run.dir / "report.tsv");
    const Informe inf = LeerInforme(cp.run.dir / "report.tsv");
    // The level is taken as text, everything after the last space of the comment line, so it can
    // be compared with the picture's label as printed.
    std::string nivel;
    for (const auto& l : inf.comentarios)
        if (l.rfind("permutations: 39 (seed 7); family-wise 5%: min_Z2 >= ", 0) == 0)
            nivel = l.substr(l.rfind(' ') + 1);
    ASSERT_FALSE(nivel.empty()) << "no line states the family-wise level";
    int alcanzan = 0;
    for (const auto& f : inf.filas) {
        SCOPED_TRACE("rank " + f.at("rank"));
        int c = 0;
        // The p-value is counted again from its definition. The strongest figure has no maximum at
        // or above it and gets 1/40 = 0.025; u[1] ties with one and gets 2/40 = 0.05, which still
        // passes; u[3] has at least two and gets 0.075 or more.
        for (const auto& t : T) c += Numero(t) >= Numero(f.at("min_Z2"));
        EXPECT_EQ(f.at("p_fwer"), TextoG((1.0 + c) / 40.0));
        EXPECT_EQ(Numero(f.at("min_Z2")) >= Numero(nivel), Numero(f.at("p_fwer")) <= 0.05);
        alcanzan += Numero(f.at("p_fwer")) <= 0.05;
    }
    // The rows of the two strongest figures reach 5% and the weakest do not, so both sides of the
    // level are really tested.
    EXPECT_GE(alcanzan, 2);
    EXPECT_LT(alcanzan, static_cast<int>(inf.filas.size()));
    // Only the column and its lines are new.
    EXPECT_EQ(SinPermutaciones(con), sin);
    // The same from inside the run directory, and from the parts of a split run.
    ASSERT_EQ(ap::EjecutarTrvxCon(cp.run.dir.Ruta(), {"report"}).estado, 0);
    EXPECT_EQ(ap::LeerFichero(cp.run.dir / "report.tsv"), con);
    // The whole file goes before the parts are written, so the report can draw on the parts alone.
    // The 39 maxima split into three parts of 13, and the report must come out the same byte for
    // byte.
    cp.Quitar();
    cp.Partes(T, 3);
    ASSERT_EQ(cp.run.Informar().estado, 0);
    EXPECT_EQ(ap::LeerFichero(cp.run.dir / "report.tsv"), con);
    // The picture has to state the same level as the table's comment line, here with the
    // superscript two and the >= sign in UTF-8.
    ComprobarImagen(cp.run.dir / "report.svg", "family-wise 5%: Z\xC2\xB2 \xE2\x89\xA5 " + nivel);
}

TEST(InformePermutaciones, FilesOfOtherInputsMissingPartsAndMixedRunsAreRefusedByName) {
    CorridaPermutada cp;
    // With 25 permutations the least p is 1/26, under 0.05, so their number gives no cause for
    // refusal.
    const std::vector<std::string> T(25, "3.5");
    struct Caso {
        const char* nombre;
        std::function<void(CorridaPermutada&)> preparar;
        const char* dice;
    };
    const Caso casos[] = {
        {"another input",
         [&](CorridaPermutada& c) {
             // One extra character in the first line of the fingerprint is enough to make the file
             // belong to other inputs.
             auto h = c.huella;
             h[0] += "x";
             c.Escribir("permutations.tsv", TextoPermutaciones(T, h));
         },
         "permutations.tsv belongs to other inputs: "},
        {"a missing part",
         [&](CorridaPermutada& c) {
             c.Partes(T, 3);
             std::remove((c.run.dir / "permutations.part-2-of-3.tsv").c_str());
         },
         "permutations.part-2-of-3.tsv is missing"},
        {"parts of two seeds",
         [&](CorridaPermutada& c) {
             // All three parts are written with seed 7 and then part 2 is replaced by one with
             // seed 8. The set is complete, and only the seeds disagree.
             c.Partes(T, 3);
             c.Escribir("permutations.part-2-of-3.tsv", TextoPermutaciones(T, c.huella, 8, 2, 3));
         },
         "are parts of different runs"},
        {"parts of two splits",
         [&](CorridaPermutada& c) {
             // A complete set of three parts is joined by part 1 of a split in two. The complete
             // set must not be used while the other part lies beside it.
             c.Partes(T, 3);
             c.Escribir("permutations.part-1-of-2.tsv", TextoPermutaciones(T, c.huella, 7, 1, 2));
         },
         "are parts of different runs (3 and 2 parts)"},
        {"a part under the whole file's name",
         [&](CorridaPermutada& c) { c.Escribir("permutations.tsv", TextoPermutaciones(T, c.huella, 7, 1, 2)); },
         "permutations.tsv holds part 1 of 2 only"},
        {"a row missing",
         [&](CorridaPermutada& c) {
             // Searching from the end finds the last row, and erasing from there to the end
             // removes row 25 alone. The heading still announces 25 permutations.
             std::string t = TextoPermutaciones(T, c.huella);
             t.erase(t.rfind("25\t"));
             c.Escribir("permutations.tsv", t);
         },
         "permutations.tsv: permutation 25 is missing"},
        {"a directory", [&](CorridaPermutada& c) { ap::CrearDirectorio(c.run.dir / "permutations.tsv"); },
         "permutations.tsv"},
        {"a study file written again",
         [&](CorridaPermutada& c) {
             // The file is written first, with the fingerprint of the inputs as they were, and
             // only then does F1.txt grow by one line end. This case stands last because it alters
             // the run's input and removes its record, which the earlier cases find intact.
             c.Escribir("permutations.tsv", TextoPermutaciones(T, c.huella));
             const std::string ruta = c.run.dir / "entrada/F1.txt";
             const std::string texto = ap::LeerFichero(ruta);
             ap::EscribirFichero(ruta, texto + "\n");
             // Without the run record, whose own guard would refuse first,
             // the permutations file's guard is the one that refuses.
             std::remove((c.run.dir / "salida/trvx-run.log").c_str());
         },
         "entrada/F1.txt changed since the permutations file was written"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // All cases share one run, so each starts by clearing the permutations left by the case
        // before, including the directory that one of them creates under the file's name.
        cp.Quitar();
        c.preparar(cp);
        const auto e = cp.run.Informar();
        EXPECT_EQ(e.estado, 1) << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(c.dice), std::string::npos) << e.errorEstandar;
        // No case here succeeds, so a report.tsv could only come from a run that was refused. A
        // refusal must leave none behind.
        EXPECT_FALSE(ap::Existe(cp.run.dir / "report.tsv"));
    }
}

// Permutations cover the hard kind of the combination scan: a file with the
// fingerprint of a fuzzy run is refused, not read as if it fitted.
TEST(InformePermutaciones, TheFuzzyKindHasNoPermutations) {
    Corrida run({"pairs, fuzzy kind", 1, 1, 0, "2.0", 2, 0});
    // The program is run with a checkpoint in order to obtain the fingerprint that it writes for
    // this very run.
    ASSERT_EQ(ap::EjecutarTrvxCon(run.dir.Ruta(), {"--checkpoint", "punto.txt"}).estado, 0);
    std::vector<std::string> huella;
    const auto lineas = Lineas(ap::LeerFichero(run.dir / "punto.txt"));
    // The fingerprint is what stands between the checkpoint's first line and "end". The size check
    // stops the loop if "end" is absent.
    for (std::size_t i = 1; i < lineas.size() && lineas[i] != "end"; ++i) huella.push_back(lineas[i]);
    // The fingerprint matches the run and 20 permutations are enough for 5%, so what remains to be
    // refused is the kind of scan.
    ap::EscribirFichero(run.dir / "permutations.tsv", TextoPermutaciones(std::vector<std::string>(20, "4"), huella));
    const auto e = run.Informar();
    EXPECT_EQ(e.estado, 1);
    EXPECT_NE(e.errorEstandar.find("permutations cover the hard kind of the combination scan; this run is a "
                                   "combination scan, fuzzy kind"),
              std::string::npos)
        << e.errorEstandar;
}

}  // namespace
