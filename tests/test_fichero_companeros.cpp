// partners.tsv: what the writer puts down is what the reader gives back,
// figure for figure as printed; every fault of a hand-written text is named
// by its line; only regular files of bounded lines are read; and two files
// of one run merge into the bytes that one run over both writes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "permutaciones/FicheroCompaneros.h"

namespace ap = trvx::apoyo;

namespace {

// A file of N permutations whose rows are `filas` ("v\tg\tp\tT" lines).
std::string Texto(int N, const std::vector<std::string>& filas, const std::string& semilla = "3") {
    std::string t = "# trvx partners 1\n# permutations: " + std::to_string(N) + "\n# seed: " + semilla +
                    "\n# input parameters 12 abc DatosEntrada.txt\n# input study 40 1 in/F1.txt\n"
                    "variable\tgroup\tpermutation\tmax_min_Z2\n";
    for (const auto& f : filas) t += f + "\n";
    return t;
}

// The rows of variable v for N permutations, T = base + g + p / 100.
std::vector<std::string> Filas(int v, int N, double base) {
    // Gives 3 x N rows, the permutation running fastest, so group g and permutation p sit at index
    // (g - 1) x N + p - 1. With N = 19, group 2 and permutation 12 are at 19 + 11 = 30.
    std::vector<std::string> r;
    for (int g = 1; g <= 3; ++g)
        for (int p = 1; p <= N; ++p) {
            char t[64];
            // %g prints six significant digits and drops trailing zeros: base 5, group 1,
            // permutation 3 gives "6.03", the text that the fault cases search for.
            std::snprintf(t, sizeof t, "%d\t%d\t%d\t%g", v, g, p, base + g + p / 100.0);
            r.push_back(t);
        }
    return r;
}

// An empty result means that the text was accepted. Only ErrorFatal is caught; another exception
// escapes and fails the calling test. The second argument is the name that the messages must begin
// with.
std::string ErrorDe(const std::string& texto) {
    try {
        trvx::LeerCompaneros(texto, "partners.tsv");
    } catch (const trvx::ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

// `texto` with its first `de` replaced by `a`.
std::string Cambiado(std::string texto, const std::string& de, const std::string& a) {
    // When `de` does not occur, find returns npos and replace throws std::out_of_range, so a
    // pattern that no longer matches the text fails the test instead of passing it on unchanged.
    // Only the first occurrence changes, so `de` must be long enough to pick the intended row.
    texto.replace(texto.find(de), de.size(), a);
    return texto;
}

// A malformed text and what its message says.
struct CasoFallo {
    // Shown by SCOPED_TRACE, so that a failed check inside the shared loop tells which case it
    // belongs to.
    const char* nombre;
    std::string texto;
    const char* dice;
};

// The array is taken by reference so that its length is deduced and a case can be added without
// touching a count.
template <std::size_t n>
void ComprobarFallos(const CasoFallo (&casos)[n]) {
    for (const CasoFallo& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string e = ErrorDe(c.texto);
        // An accepted text gives an empty message, in which `dice` is not found, so this check
        // also fails when the reader raises no error.
        EXPECT_NE(e.find(c.dice), std::string::npos) << e;
        // rfind with position 0 can match only at the very start, so this demands that the message
        // begins with the file name.
        EXPECT_EQ(e.rfind("partners.tsv", 0), 0u) << e;
    }
}

// Holds one figure for each of 3 groups x N permutations, in the order of the rows: index (g - 1)
// x N + p - 1. The step of 1.0000001 gives the figures more digits than %g prints, so the loss on
// writing shows in the comparison.
trvx::MaximosCompanero Maximos(std::int32_t v, int N, double base) {
    trvx::MaximosCompanero m{v, {}, {}};
    for (int i = 0; i < 3 * N; ++i) m.maximos.push_back(base + i * 1.0000001);
    return m;
}

// The figures of member `m` for N permutations, T = base + i.
trvx::MaximosCompanero MaximosMiembro(const trvx::Miembro& m, int N, double base) {
    // The first variable goes in the field `variable` and the others in the last field. Both must
    // be set before the loop, which asks r itself for its number of groups.
    trvx::MaximosCompanero r{m[0], {}, trvx::Miembro(m.begin() + 1, m.end())};
    // The groups run in lexicographic order with the permutations inside them. For two variables
    // there are 9 group pairs, so N = 19 gives 171 figures, and groups 1, 2 with permutation 1 are
    // at index 19.
    for (std::size_t i = 0; i < r.Grupos() * static_cast<std::size_t>(N); ++i)
        r.maximos.push_back(base + static_cast<double>(i));
    return r;
}

// A file of a triple scan (members of two variables) of N permutations
// whose rows are `filas`.
std::string TextoTrios(int N, const std::vector<std::string>& filas, const std::string& tamano = "3") {
    std::string t = "# trvx partners 2\n# combination size: " + tamano + "\n# permutations: " + std::to_string(N) +
                    "\n# seed: 3\n# input parameters 12 abc DatosEntrada.txt\n"
                    "variable_1\tvariable_2\tgroup_1\tgroup_2\tpermutation\tmax_min_Z2\n";
    for (const auto& f : filas) t += f + "\n";
    return t;
}

// The rows of member (v, w) for N permutations, T = base + p.
std::vector<std::string> FilasTrio(int v, int w, int N, double base) {
    std::vector<std::string> r;
    for (int g = 1; g <= 3; ++g)
        for (int h = 1; h <= 3; ++h)
            for (int p = 1; p <= N; ++p) {
                char t[96];
                std::snprintf(t, sizeof t, "%d\t%d\t%d\t%d\t%d\t%g", v, w, g, h, p, base + p);
                r.push_back(t);
            }
    return r;
}

}  // namespace

// Checks the printed bytes first, then the figures read back, then that a second writing changes
// nothing. Figures are kept to the six digits of %g, so equality with the doubles in memory is not
// expected.
TEST(FicheroCompaneros, WhatIsWrittenIsReadBackAsPrinted) {
    ap::DirectorioTemporal dir;
    trvx::FicheroCompaneros f;
    // 19 is the smallest count the reader accepts; the next test has 18 refused.
    f.permutaciones = 19;
    // The largest 64-bit value, 2^64 - 1. It must survive as an unsigned integer: a signed or
    // floating-point path would alter it.
    f.semilla = 18446744073709551615ULL;
    f.entradas = {"parameters 12 abc DatosEntrada.txt", "study 40 1 in/F1.txt"};
    f.maximos = {Maximos(2, 19, 10.123456789), Maximos(7, 19, 0), Maximos(40, 19, 1e-7)};
    // Index 4 is group 1, permutation 5, and index 5 is permutation 6, the rows searched for below
    // as "nan" and "inf".
    f.maximos[1].maximos[4] = NAN;
    f.maximos[1].maximos[5] = INFINITY;
    const std::string ruta = dir / "partners.tsv";
    trvx::EscribirCompaneros(ruta, f);
    // No file with the added ".tmp" may be left beside the result once the writer returns.
    EXPECT_FALSE(ap::Existe(ruta + ".tmp"));
    const std::string texto = ap::LeerFichero(ruta);
    const std::string cabeza =
              "# trvx partners 1\n# permutations: 19\n# seed: 18446744073709551615\n# input parameters 12 abc "
              "DatosEntrada.txt\n# input study 40 1 in/F1.txt\nvariable\tgroup\tpermutation\tmax_min_Z2\n";
    EXPECT_EQ(texto.substr(0, cabeza.size()), cabeza);
    // 10.123456789 becomes 10.1235 at six significant digits, and the next figure, about
    // 11.1234569, becomes 11.1235.
    EXPECT_NE(texto.find("\n2\t1\t1\t10.1235\n2\t1\t2\t11.1235\n"), std::string::npos);
    EXPECT_NE(texto.find("\n7\t1\t5\tnan\n7\t1\t6\tinf\n"), std::string::npos);
    EXPECT_NE(texto.find("\n40\t3\t19\t"), std::string::npos);

    const trvx::FicheroCompaneros r = trvx::LeerFicheroCompaneros(ruta);
    EXPECT_EQ(r.permutaciones, 19);
    EXPECT_EQ(r.semilla, f.semilla);
    EXPECT_EQ(r.entradas, f.entradas);
    ASSERT_EQ(r.maximos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.maximos[i].variable, f.maximos[i].variable);
        // 57 = 3 groups x 19 permutations.
        ASSERT_EQ(r.maximos[i].maximos.size(), 57u);
        for (std::size_t j = 0; j < 57; ++j) {
            char impreso[64];
            // The expected value is the original passed through the same %g and parsed again,
            // which is what a reader of the printed text can recover. "inf" takes this path too,
            // as strtod understands it.
            std::snprintf(impreso, sizeof impreso, "%g", f.maximos[i].maximos[j]);
            // NaN is unequal to itself, so it needs a check of its own.
            if (std::isnan(f.maximos[i].maximos[j]))
                EXPECT_TRUE(std::isnan(r.maximos[i].maximos[j]));
            else
                EXPECT_EQ(r.maximos[i].maximos[j], std::strtod(impreso, nullptr)) << i << " " << j;
        }
    }
    // Written again from what was read, the file is the same bytes.
    trvx::EscribirCompaneros(dir / "otra.tsv", r);
    // Rounding happens once: a double parsed from six digits prints as those same six digits, so
    // writing and reading can be repeated without drift.
    EXPECT_EQ(ap::LeerFichero(dir / "otra.tsv"), texto);
    EXPECT_EQ(trvx::BuscarCompanero(r, 7)->variable, 7);
    // 8 falls between the stored variables 7 and 40, and 1 comes before the first, 2. Neither may
    // yield a neighbour.
    EXPECT_EQ(trvx::BuscarCompanero(r, 8), nullptr);
    EXPECT_EQ(trvx::BuscarCompanero(r, 1), nullptr);
}

TEST(FicheroCompaneros, EveryFaultIsNamedByItsLine) {
    const int N = 19;
    std::vector<std::string> dos = Filas(2, N, 5);
    std::vector<std::string> cinco = Filas(5, N, 8);
    std::vector<std::string> ambas = dos;
    ambas.insert(ambas.end(), cinco.begin(), cinco.end());
    const std::string bien = Texto(N, ambas);
    const auto cambiar = [&](const std::string& de, const std::string& a) { return Cambiado(bien, de, a); };
    std::vector<std::string> sinUna = ambas;
    sinUna.erase(sinUna.begin() + 30);  // variable 2, group 2, permutation 12
    std::vector<std::string> desordenadas = cinco;
    desordenadas.insert(desordenadas.end(), dos.begin(), dos.end());
    const CasoFallo casos[] = {
        {"empty", "", "the file ends at line 0, before the row"},
        {"another first line", cambiar("partners 1", "partners 3"), "line 1: the first line"},
        {"a count that is no number", cambiar("# permutations: 19", "# permutations: 1e3"), "line 2: \"1e3\""},
        {"fewer than 19 permutations", Texto(18, Filas(2, 18, 0)), "line 2: 18 permutations, fewer than the 19"},
        {"a negative seed", cambiar("# seed: 3", "# seed: -3"), "line 3"},
        {"a seed beyond 64 bits", cambiar("# seed: 3", "# seed: 18446744073709551616"), "line 3"},
        {"no input lines",
         "# trvx partners 1\n# permutations: 19\n# seed: 3\nvariable\tgroup\tpermutation\tmax_min_Z2\n",
         "line 4: \"# input ...\" expected"},
        {"a row of three fields", cambiar("2\t1\t3\t", "2\t1\t3"), "line 9: \"2\t1\t36.03\" is no row"},
        {"a row of five fields", cambiar("2\t1\t3\t6.03", "2\t1\t3\t6.03\t1"), "line 9: \"2\t1\t3\t6.03\t1\" is no row"},
        {"variable 0", Texto(N, Filas(0, N, 1)), "line 7: \"0\t1\t1\t2.01\" is no row"},
        {"a figure that is no number", cambiar("2\t1\t3\t6.03", "2\t1\t3\tmany"), "line 9"},
        {"a carriage return", cambiar("2\t1\t3\t6.03", "2\t1\t3\t6.03\r"), "line 9"},
        {"a row missing", Texto(N, sinUna), "line 37: variable 2, group 2, permutation 12 expected, \"2\t2\t13"},
        {"the last row missing", bien.substr(0, bien.size() - 13), "variable 5 lacks its row of group 3, permutation 19"},
        {"variables out of order", Texto(N, desordenadas), "line 64: variable 2 after variable 5"},
        {"a variable twice", Texto(N, [&] { auto x = dos; x.insert(x.end(), dos.begin(), dos.end()); return x; }()),
         "line 64: variable 2 after variable 2"},
        {"a group 4", cambiar("2\t3\t19\t", "2\t4\t19\t"), "line 63: variable 2, group 3, permutation 19 expected"},
    };
    ComprobarFallos(casos);
    // The unaltered text must pass, otherwise the refusals above would not show that the altered
    // part caused them.
    EXPECT_EQ(ErrorDe(bien), "");
    EXPECT_EQ(ErrorDe(Texto(N, {})), "") << "a file of no variable: no row had figures";
    // A long malformed line is quoted by its start.
    const std::string e = ErrorDe(cambiar("2\t1\t3\t6.03", "2\t1\t3\t" + std::string(200, '9') + "x"));
    // "2", "1", "3" with their tabs make 6 characters, plus 200 nines and the "x": 207.
    EXPECT_NE(e.find("... (207 characters)"), std::string::npos) << e;
}

TEST(FicheroCompaneros, AFileOfMembersOfSeveralVariablesIsReadBackAsWrittenAndNeverAsAPairScans) {
    ap::DirectorioTemporal dir;
    for (const int K : {3, 4, 5}) {
        SCOPED_TRACE(K);
        trvx::FicheroCompaneros f;
        f.permutaciones = 19;
        f.semilla = 77;
        f.tamano = K;
        f.entradas = {"parameters 12 abc DatosEntrada.txt"};
        trvx::Miembro a, b;
        for (int i = 1; i < K; ++i) {
            // For K = 3 the members are (2, 4) and (2, 5); for K = 5 they are (2, 4, 6, 8) and (2,
            // 4, 6, 9). Sharing all but the last variable forces ordering and lookup to compare
            // the whole member.
            a.push_back(2 * i);
            b.push_back(2 * i + (i == K - 1));  // differs in the last variable only
        }
        f.maximos = {MaximosMiembro(a, 19, 0.5), MaximosMiembro(b, 19, 100)};
        f.maximos[0].maximos[3] = NAN;
        const std::string ruta = dir / ("partners-" + std::to_string(K) + ".tsv");
        trvx::EscribirCompaneros(ruta, f);
        const std::string texto = ap::LeerFichero(ruta);
        std::string cabeza = "# trvx partners 2\n# combination size: " + std::to_string(K) +
                             "\n# permutations: 19\n# seed: 77\n# input parameters 12 abc DatosEntrada.txt\n";
        // A combination of K variables has members of K - 1, hence K - 1 variable columns followed
        // by as many group columns.
        for (int i = 1; i < K; ++i) cabeza += "variable_" + std::to_string(i) + "\t";
        for (int i = 1; i < K; ++i) cabeza += "group_" + std::to_string(i) + "\t";
        cabeza += "permutation\tmax_min_Z2\n";
        EXPECT_EQ(texto.substr(0, cabeza.size()), cabeza);
        if (K == 3) {
            // Groups in lexicographic order, the permutations within them.
            EXPECT_NE(texto.find("\n2\t4\t1\t1\t4\tnan\n"), std::string::npos);
            // Groups 1, 2 with permutation 1 are at index 19, so the figure is 0.5 + 19 = 19.5.
            // The last of the 171 figures of the other member is 100 + 170 = 270.
            EXPECT_NE(texto.find("\n2\t4\t1\t2\t1\t19.5\n"), std::string::npos);
            EXPECT_NE(texto.find("\n2\t5\t3\t3\t19\t270\n"), std::string::npos);
        }
        const trvx::FicheroCompaneros r = trvx::LeerFicheroCompaneros(ruta);
        EXPECT_EQ(r.tamano, K);
        ASSERT_EQ(r.maximos.size(), 2u);
        EXPECT_EQ(r.maximos[0].Variables(), a);
        EXPECT_EQ(r.maximos[1].Variables(), b);
        // Exact equality holds because these are whole numbers short enough for %g to print in
        // full. The first member is left out, as its NaN would make the vectors unequal.
        EXPECT_EQ(r.maximos[1].maximos, f.maximos[1].maximos);
        // The result is compared by address: the search returns a pointer to the element inside r,
        // so it is valid only as long as r.maximos is.
        EXPECT_EQ(trvx::BuscarMiembro(r, b), &r.maximos[1]);
        // (2) begins both members but equals neither, so a prefix is no match. The search by a
        // single variable must find nothing here either.
        EXPECT_EQ(trvx::BuscarMiembro(r, {2}), nullptr);
        EXPECT_EQ(trvx::BuscarCompanero(r, 2), nullptr);
        trvx::EscribirCompaneros(dir / "otra.tsv", r);
        EXPECT_EQ(ap::LeerFichero(dir / "otra.tsv"), texto);
        // Merged with another file of the same run: the members ascending.
        trvx::FicheroCompaneros g = f;
        // The later member is passed first, so the merge has to order the members itself. Copying
        // f keeps permutations, seed, size and inputs the same in both files.
        g.maximos = {MaximosMiembro(b, 19, 100)};
        trvx::FicheroCompaneros h = f;
        h.maximos = {MaximosMiembro(a, 19, 0.5)};
        h.maximos[0].maximos[3] = NAN;
        trvx::EscribirCompaneros(dir / "unidos.tsv", trvx::UnirCompaneros(g, h));
        EXPECT_EQ(ap::LeerFichero(dir / "unidos.tsv"), texto);
    }
}

TEST(FicheroCompaneros, EveryFaultOfAFileOfMembersIsNamedByItsLine) {
    const int N = 19;
    std::vector<std::string> uno = FilasTrio(2, 5, N, 1), otro = FilasTrio(2, 9, N, 3);
    std::vector<std::string> ambos = uno;
    ambos.insert(ambos.end(), otro.begin(), otro.end());
    const std::string bien = TextoTrios(N, ambos);
    const auto cambiar = [&](const std::string& de, const std::string& a) { return Cambiado(bien, de, a); };
    std::vector<std::string> desordenados = otro;
    desordenados.insert(desordenados.end(), uno.begin(), uno.end());
    std::vector<std::string> sinUna = ambos;
    sinUna.erase(sinUna.begin() + 19);  // groups 1, 2, permutation 1
    // The last row, (2, 9) with groups 3, 3, permutation 19 and figure 3 + 19 = 22, is 14
    // characters long with its newline, hence the cut of 14. A wrong column header is reported as
    // a missing "# input ..." line, because input lines may still follow at that point.
    const CasoFallo casos[] = {
        {"no size line", cambiar("# combination size: 3\n", ""), "line 2: \"# combination size: ...\" expected"},
        {"a size of 2", TextoTrios(N, uno, "2"), "line 2: combinations of 2 variables; 3 to 5 expected"},
        {"a size of 6", TextoTrios(N, uno, "6"), "line 2: combinations of 6 variables"},
        {"the header of another size", TextoTrios(N, uno, "4"), "line 6: \"# input ...\" expected"},
        {"a pair scan's header", cambiar("variable_1\tvariable_2\tgroup_1\tgroup_2\t", "variable\tgroup\t"),
         "line 6: \"# input ...\" expected"},
        {"a pair scan's row", TextoTrios(N, Filas(2, N, 1)), "line 7: \"2\t1\t1\t2.01\" is no row"},
        {"a member's variables not ascending", TextoTrios(N, FilasTrio(5, 2, N, 1)),
         "line 7: \"5\t2\t1\t1\t1\t2\" is no row \"<variable_1><TAB><variable_2><TAB><group_1><TAB><group_2>"
         "<TAB><permutation><TAB><max_min_Z2>\" (a member's variables ascending)"},
        {"a member of one variable twice", TextoTrios(N, FilasTrio(5, 5, N, 1)), "line 7"},
        {"members out of order", TextoTrios(N, desordenados),
         "line 178: variables 2, 5 after variables 2, 9; the members go in ascending order"},
        {"a row missing", TextoTrios(N, sinUna),
         "line 26: variables 2, 5, groups 1, 2, permutation 1 expected, \"2\t5\t1\t2\t2"},
        {"the last row missing", bien.substr(0, bien.size() - 14),
         "variables 2, 9 lacks its row of groups 3, 3, permutation 19"},
        {"a group 4", cambiar("2\t5\t1\t3\t1\t", "2\t5\t1\t4\t1\t"),
         "variables 2, 5, groups 1, 3, permutation 1 expected"},
    };
    ComprobarFallos(casos);
    EXPECT_EQ(ErrorDe(bien), "");
}

TEST(FicheroCompaneros, OnlyARegularFileOfBoundedLinesIsRead) {
    ap::DirectorioTemporal dir;
    ap::CrearDirectorio(dir / "partners.tsv");
    // A plain open of a pipe for reading waits until someone opens it for writing, and nobody does
    // here. The reader has to refuse it without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0600), 0);
    ap::EscribirFichero(dir / "larga.tsv", Texto(19, {std::string(70000, '1')}));
    struct Caso {
        std::string ruta;
        const char* dice;
    };
    for (const Caso& c : {Caso{dir / "partners.tsv", "is a directory"}, Caso{dir / "tubo", "is not a regular file"},
                          Caso{dir / "no-such", "cannot open"}, Caso{dir / "larga.tsv", "line 7"}}) {
        SCOPED_TRACE(c.ruta);
        try {
            trvx::LeerFicheroCompaneros(c.ruta);
            // Reached only when the reader threw nothing.
            ADD_FAILURE() << "read";
        } catch (const trvx::ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(c.dice), std::string::npos) << e.detalle();
            // The message must carry the path as well as the reason, so that the user knows which
            // file was refused.
            EXPECT_NE(std::string(e.detalle()).find(c.ruta), std::string::npos) << e.detalle();
        }
    }
}

TEST(FicheroCompaneros, TwoFilesOfOneRunMergeIntoTheFileOfOneRunOverBoth) {
    ap::DirectorioTemporal dir;
    trvx::FicheroCompaneros a, b, todo;
    a.permutaciones = b.permutaciones = todo.permutaciones = 19;
    a.entradas = b.entradas = todo.entradas = {"parameters 1 2 DatosEntrada.txt"};
    // Variable 9 is in both files with the same figures and must appear once in the result. The
    // others interleave, so joining the lists end to end would break the ascending order.
    a.maximos = {Maximos(3, 19, 1), Maximos(9, 19, 2), Maximos(12, 19, 3)};
    b.maximos = {Maximos(1, 19, 4), Maximos(9, 19, 2), Maximos(10, 19, 5), Maximos(30, 19, 6)};
    todo.maximos = {Maximos(1, 19, 4), Maximos(3, 19, 1), Maximos(9, 19, 2), Maximos(10, 19, 5),
                    Maximos(12, 19, 3), Maximos(30, 19, 6)};
    trvx::EscribirCompaneros(dir / "unidos.tsv", trvx::UnirCompaneros(a, b));
    trvx::EscribirCompaneros(dir / "vuelta.tsv", trvx::UnirCompaneros(b, a));
    trvx::EscribirCompaneros(dir / "todo.tsv", todo);
    EXPECT_EQ(ap::LeerFichero(dir / "unidos.tsv"), ap::LeerFichero(dir / "todo.tsv"));
    // The merge gives the same bytes whichever file comes first.
    EXPECT_EQ(ap::LeerFichero(dir / "vuelta.tsv"), ap::LeerFichero(dir / "todo.tsv"));
    // A file without variables but with the same run data adds nothing: the merge gives back the
    // other file.
    trvx::FicheroCompaneros vacio = a;
    vacio.maximos.clear();
    trvx::EscribirCompaneros(dir / "solo.tsv", trvx::UnirCompaneros(vacio, todo));
    EXPECT_EQ(ap::LeerFichero(dir / "solo.tsv"), ap::LeerFichero(dir / "todo.tsv"));
}
