// Permutations of the hard combination scan, end to end: each permutation's
// figure against the plain scan of study files relabelled by the documented
// shuffle (written here independently), the same file whatever the split of
// the work, the checkpoint, and the options and analyses refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "permutaciones/Barajado.h"
#include "permutaciones/FicheroPermutaciones.h"
#include "reetiquetado_apoyo.h"

namespace {

using namespace trvx::apoyo;

// The shuffle as the permutations file documents it.
class GeneradorDocumentado : public trvx::prueba::SplitMix64Documentado {
public:
    // The three products wrap modulo 2^64 and are joined by xor into the starting state, so each
    // (seed, permutation, study) has a sequence that does not depend on which permutations ran
    // before it. The arguments (0, 0, 0) give state 0.
    GeneradorDocumentado(std::uint64_t semilla, std::uint64_t p, std::uint64_t s)
        : SplitMix64Documentado((semilla * 0x9E3779B97F4A7C15ULL) ^ (p * 0xBF58476D1CE4E5B9ULL) ^
                                (s * 0x94D049BB133111EBULL)) {}
};

using trvx::prueba::Estudio;
using trvx::prueba::PrepararDirectorio;

// Study s relabelled as permutation p: the individuals (columns) with a code
// other than 0 are listed F then C, shuffled, and dealt back to the columns
// with data in the same order; the cases are the first ones.
Estudio Permutar(const Estudio& e, std::uint64_t semilla, int p, int s) {
    // The sizes come from the first variable's row, so there must be at least one variable and all
    // rows of a matrix must have the same length.
    const std::size_t nF = e.F[0].size(), nC = e.C[0].size();
    std::vector<std::string> columnas;  // individual -> its codes, variable by variable
    // The matrices hold one string per variable; this turns them round to one string per
    // individual, so that a shuffle moves all the codes of a person together. Positions from nF on
    // read C: with nF = 26, j = 30 is column 4 of C.
    for (std::size_t j = 0; j < nF + nC; ++j) {
        std::string col;
        for (std::size_t v = 0; v < e.F.size(); ++v) col += j < nF ? e.F[v][j] : e.C[v][j - nF];
        columnas.push_back(col);
    }
    std::vector<std::size_t> conDatos;
    // An individual whose codes are 0 in every variable stays out of the list. One with at least
    // one other code takes part, with its missing codes as they are.
    for (std::size_t j = 0; j < columnas.size(); ++j)
        if (columnas[j].find_first_not_of('0') != std::string::npos) conDatos.push_back(j);
    std::vector<std::size_t> lista = conDatos;
    GeneradorDocumentado g(semilla, static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(s));
    // Fisher-Yates from the last position down, with one draw per step. The direction, the modulus
    // j + 1 and the single draw all decide the result, so changing any of them breaks the match
    // with the program's file. Assumes at least one individual with data.
    for (std::size_t j = lista.size() - 1; j >= 1; --j) std::swap(lista[j], lista[g.Siguiente() % (j + 1)]);
    std::vector<std::size_t> origen(nF + nC);
    // Starting from the identity leaves the columns without data in place; only those in conDatos
    // are then redirected. With columns 0 to 3, column 2 empty and lista = {3, 0, 1}, origen ends
    // as {3, 0, 2, 1}.
    for (std::size_t j = 0; j < origen.size(); ++j) origen[j] = j;
    for (std::size_t i = 0; i < conDatos.size(); ++i) origen[conDatos[i]] = lista[i];
    // F and C keep their sizes, and as the empty columns do not move, the number of individuals
    // with data on each side also stays as it was.
    Estudio r{Matriz(e.F.size(), std::string(nF, '0')), Matriz(e.C.size(), std::string(nC, '0'))};
    for (std::size_t v = 0; v < e.F.size(); ++v) {
        for (std::size_t j = 0; j < nF; ++j) r.F[v][j] = columnas[origen[j]][v];
        for (std::size_t j = 0; j < nC; ++j) r.C[v][j] = columnas[origen[nF + j]][v];
    }
    return r;
}

// The value column of the permutations file, by permutation.
std::map<int, std::string> Filas(const std::string& texto) {
    // Values stay as text, so comparisons are exact to the last digit. Nothing is read before the
    // line of column names; without that line the map is empty.
    std::map<int, std::string> r;
    std::istringstream in(texto);
    bool cabecera = false;
    for (std::string linea; std::getline(in, linea);) {
        if (linea == "permutation\tmax_min_Z2") {
            cabecera = true;
        } else if (cabecera) {
            const auto tab = linea.find('\t');
            r[std::stoi(linea.substr(0, tab))] = linea.substr(tab + 1);
        }
    }
    return r;
}

// The header lines above the column names, less those that start with quitar. This lets a part's
// header be compared with that of the whole run, which differs in the part line.
std::string CabeceraSin(const std::string& texto, const std::string& quitar) {
    std::string r;
    std::istringstream in(texto);
    for (std::string linea; std::getline(in, linea) && linea != "permutation\tmax_min_Z2";)
        if (linea.rfind(quitar, 0) != 0) r += linea + "\n";
    return r;
}

// min_Z2 of the strongest row of `trvx report` in d; "nan" when no result.
std::string MayorMinZ2(const DirectorioTemporal& d) {
    const auto r = EjecutarTrvxLinea(d, "report --top 1");
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
    // returns a string cannot do.
    EXPECT_EQ(r.estado, 0) << r.errorEstandar;
    std::istringstream in(LeerFichero(d / "report.tsv"));
    std::vector<std::string> nombres;
    for (std::string linea; std::getline(in, linea);) {
        // Comments and blank lines are passed over. The first line left gives the column names and
        // the next one is the strongest row; if there is no such row, the loop ends and the result
        // is "nan".
        if (linea.empty() || linea[0] == '#') continue;
        std::vector<std::string> campos;
        std::istringstream c(linea);
        for (std::string campo; std::getline(c, campo, '\t');) campos.push_back(campo);
        if (nombres.empty()) {
            nombres = campos;
            continue;
        }
        // The column is found by its name, so the order of the report's columns does not matter
        // here.
        for (std::size_t i = 0; i < nombres.size(); ++i)
            if (nombres[i] == "min_Z2") return campos.at(i);
    }
    return "nan";
}

struct Caso {
    const char* nombre;
    // Variables per combination; the parameter orden is one less, so pairs have K = 2 and orden =
    // 1.
    int K;
    int relleno;  // individuals missing everywhere at the end of study 2's F and C
    const char* correccion;
    double otros;  // share of codes 4..9
};

// Two studies of 26 F and 23 C columns. One generator serves both, in a fixed order, so the same
// case, number of variables and seed give the same data, and study 2 differs from study 1.
std::vector<Estudio> Estudios(const Caso& c, int variables, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    std::vector<Estudio> r;
    for (int s = 1; s <= 2; ++s) {
        Estudio e{MatrizAleatoria(azar, variables, 26, 0.08, c.otros), MatrizAleatoria(azar, variables, 23, 0.08, c.otros)};
        // Blanks the last relleno columns of both matrices in every variable. With relleno = 5,
        // columns 21 to 25 of F and 18 to 22 of C have no data, which puts gaps in the middle and
        // at the end of the joined list that the shuffle has to skip.
        if (s == 2)
            for (Matriz* m : {&e.F, &e.C})
                for (auto& fila : *m) fila.replace(fila.size() - c.relleno, c.relleno, c.relleno, '0');
        r.push_back(e);
    }
    return r;
}

// Each case runs the program once with --permutations, then relabels the studies here and scans
// them without that option, in a directory of their own for each permutation. The strongest min_Z2
// of that scan must equal the permutation's value as text.
TEST(Permutaciones, EachValueIsTheStrongestMinZ2OfThePlainScanOfThoseRelabelledStudies) {
    const Caso casos[] = {
        {"single variables", 1, 0, "0.5", 0.0},
        {"single variables, padded, no correction", 1, 4, "0", 0.0},
        {"pairs", 2, 0, "0.5", 0.03},
        {"pairs, padded", 2, 5, "0.5", 0.0},
        {"pairs, padded, no correction", 2, 3, "0", 0.02},
        {"triples, padded", 3, 2, "0.5", 0.0},
    };
    const std::uint64_t semilla = 11;
    for (const Caso& c : casos) {
        // More variables than one block of the kernels (16) and than one
        // block of prefixes.
        const auto estudios = Estudios(c, c.K == 1 ? 40 : c.K == 2 ? 37 : 18, 3);
        Parametros p;
        p.orden = c.K - 1;
        p.correccion = c.correccion;
        // A threshold well above 0 here, against 0 in the plain scans below, checks that the
        // permutation figures do not depend on it.
        p.umbralZ2 = "10.83";
        DirectorioTemporal obs;
        PrepararDirectorio(obs, estudios, p);
        const auto r = EjecutarTrvxLinea(obs, "--permutations 4 --seed " + std::to_string(semilla));
        ASSERT_EQ(r.estado, 0) << c.nombre << r.errorEstandar;
        const std::string fichero = LeerFichero(obs / "permutations.tsv");
        const auto filas = Filas(fichero);
        ASSERT_EQ(filas.size(), 4u) << c.nombre;
        if (c.K >= 2) {
            // The per-combination count, where no block kernel is chosen.
            const auto planos = EjecutarEn(obs.Ruta(), "TRVX_NUCLEO=planos '" + BinarioTrvx() +
                                                           "' --permutations 4 --seed " + std::to_string(semilla));
            ASSERT_EQ(planos.estado, 0) << c.nombre << planos.errorEstandar;
            // The second run writes to the same path, so the first text had to be read before it.
            // The two must agree byte for byte.
            EXPECT_EQ(LeerFichero(obs / "permutations.tsv"), fichero) << c.nombre;
        }
        EXPECT_TRUE(ArbolFicheros(obs / "salida").empty()) << c.nombre << ": the observed results were written";
        // Guards against an empty success: if relabelling had no effect, all the comparisons could
        // pass with one repeated value.
        std::set<std::string> distintos;
        for (int perm = 1; perm <= 4; ++perm) {
            std::vector<Estudio> permutados;
            // The generator counts studies from 1 and the vector from 0. Passing s - 1 to Permutar
            // would give another shuffle.
            for (int s = 1; s <= 2; ++s) permutados.push_back(Permutar(estudios[s - 1], semilla, perm, s));
            Parametros q = p;
            // With no threshold the plain scan also reports weak results, so its strongest row
            // exists even where the permuted maximum is small.
            q.umbralZ2 = "0";
            DirectorioTemporal d;
            PrepararDirectorio(d, permutados, q);
            ASSERT_EQ(EjecutarTrvxLinea(d, "").estado, 0) << c.nombre;
            EXPECT_EQ(filas.at(perm), MayorMinZ2(d)) << c.nombre << ", permutation " << perm;
            distintos.insert(filas.at(perm));
        }
        EXPECT_GT(distintos.size(), 1u) << c.nombre << ": every permutation gave the same value";
    }
}

TEST(Permutaciones, NoGroupWithANumberInEveryStudyIsNan) {
    // One variable, code 1 for everyone, no correction: every group has an
    // empty cell, so no Z2 is a number.
    DirectorioTemporal d;
    Parametros p;
    p.orden = 0;
    p.correccion = "0";
    // One study of 6 F and 5 C individuals. All the columns are equal, so no shuffle can change
    // the counts. Both permutations must still have a row, with "nan" as its value.
    PrepararDirectorio(d, {{Matriz{std::string(6, '1')}, Matriz{std::string(5, '1')}}}, p);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 2").estado, 0);
    EXPECT_EQ(Filas(LeerFichero(d / "permutations.tsv")), (std::map<int, std::string>{{1, "nan"}, {2, "nan"}}));
}

TEST(Permutaciones, HeaderNamesTheRunAndItsInputs) {
    DirectorioTemporal d;
    Parametros p;
    p.orden = 2;  // triples
    PrepararDirectorio(d, Estudios({"", 3, 2, "0.5", 0}, 9, 5), p);
    // The seed is 2^64 - 1, the largest that fits in 64 unsigned bits, and must come back in the
    // header unchanged.
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 3 --seed 18446744073709551615").estado, 0);
    const std::string texto = LeerFichero(d / "permutations.tsv");
    std::istringstream in(texto);
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);) lineas.push_back(l);
    // Fatal, because the fixed indices below would otherwise read past the end of a short file.
    ASSERT_GE(lineas.size(), 13u);
    EXPECT_EQ(lineas[0], "# trvx permutations 1");
    EXPECT_EQ(lineas[1].rfind("# analysis: ", 0), 0u);
    EXPECT_EQ(lineas[2], "# permutations: 3");
    EXPECT_EQ(lineas[3], "# seed: 18446744073709551615");
    EXPECT_EQ(lineas[4], "# studies: 2");
    EXPECT_EQ(lineas[5], "# groups per permutation: " + std::to_string(84 * 27));  // C(9, 3) 3^3
    EXPECT_EQ(lineas[6].rfind("# input parameters ", 0), 0u);
    for (const char* f : {"F1", "C1", "F2", "C2"}) EXPECT_NE(texto.find(std::string(" entrada/") + f + ".txt\n"), std::string::npos) << f;
    // Seven lines, the last for the parameters, and four for the data files put the column names
    // at index 11. Those 12 lines and 3 permutations make the 15 checked next.
    EXPECT_EQ(lineas[11], "permutation\tmax_min_Z2");
    EXPECT_EQ(lineas.size(), 15u);
    // Splitting with getline gives the same lines with or without a final newline, so the text
    // itself is checked.
    EXPECT_EQ(texto.back(), '\n');
}

// A pair scan of two studies, padded, in d.
void PrepararPares(const DirectorioTemporal& d, int variables = 16) {
    Parametros p;
    p.orden = 1;
    p.filtro = 1;  // the noise filter plays no part in the permutations
    PrepararDirectorio(d, Estudios({"", 2, 3, "0.5", 0.01}, variables, 9), p);
    // The CF matrices have a generator of their own, so F and C remain exactly those drawn by
    // Estudios. They have 23 columns, as C does.
    std::mt19937_64 azar(4);
    for (int s = 1; s <= 2; ++s) {
        std::string texto;
        for (const auto& fila : MatrizAleatoria(azar, variables, 23)) texto += fila + "\n";
        EscribirFichero(d / ("entrada/CF" + std::to_string(s) + ".txt"), texto);
    }
}

// Times each permutation is recorded as done in a checkpoint.
std::map<int, int> Registros(const std::string& ruta) {
    std::map<int, int> r;
    std::istringstream in(LeerFichero(ruta));
    // The number after "done " is the permutation, and stoi ignores what follows it. A count above
    // 1 means that a permutation was computed and recorded again.
    for (std::string linea; std::getline(in, linea);)
        if (linea.rfind("done ", 0) == 0) ++r[std::stoi(linea.substr(5))];
    return r;
}

TEST(PermutacionesRepartidas, OneWorkerAllWorkersAndThreePartsGiveTheSameFile) {
    DirectorioTemporal d;
    PrepararPares(d);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 8 --max-workers 1").estado, 0);
    const std::string uno = LeerFichero(d / "permutations.tsv");
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 8").estado, 0);
    EXPECT_EQ(LeerFichero(d / "permutations.tsv"), uno);
    // Gathers the rows of the three parts; it must end equal to the whole run's rows, with none
    // missing or repeated.
    std::map<int, std::string> union_;
    for (int k = 1; k <= 3; ++k) {
        const auto r = EjecutarTrvxLinea(d, "--permutations 8 --part " + std::to_string(k) + "/3");
        ASSERT_EQ(r.estado, 0) << r.errorEstandar;
        const std::string parte = LeerFichero(d / ("permutations.part-" + std::to_string(k) + "-of-3.tsv"));
        EXPECT_NE(parte.find("\n# part: " + std::to_string(k) + " of 3\n"), std::string::npos);
        EXPECT_EQ(CabeceraSin(parte, "# part: "), CabeceraSin(uno, "# part: "));
        for (const auto& [perm, valor] : Filas(parte)) {
            // Permutations are dealt out in turn: of 8, part 1 has 1, 4 and 7, part 2 has 2, 5 and
            // 8, and part 3 has 3 and 6. For 8, (8 - 1) % 3 + 1 = 2.
            EXPECT_EQ((perm - 1) % 3 + 1, k) << "permutation " << perm << " in part " << k;
            EXPECT_TRUE(union_.emplace(perm, valor).second) << "permutation " << perm << " in two parts";
        }
    }
    EXPECT_EQ(union_, Filas(uno));
}

TEST(PermutacionesRepartidas, ACheckpointResumesWithOnlyThePermutationsLeft) {
    DirectorioTemporal d;
    PrepararPares(d);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 7").estado, 0);
    const std::string entero = LeerFichero(d / "permutations.tsv");
    // The first of two job-array parts records the odd permutations; the whole run then does the
    // even ones only, and the file is the one made at once.
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 7 --part 1/2 --checkpoint ck").estado, 0);
    EXPECT_EQ(Registros(d / "ck"), (std::map<int, int>{{1, 1}, {3, 1}, {5, 1}, {7, 1}}));
    // The same checkpoint is taken up without --part, so the split of the work is not among the
    // things that tie a checkpoint to its run. Nor is the number of permutations, as the run with
    // 9 shows.
    auto r = EjecutarTrvxLinea(d, "--permutations 7 --checkpoint ck");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    EXPECT_EQ(LeerFichero(d / "permutations.tsv"), entero);
    EXPECT_EQ(Registros(d / "ck"), (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
    // More permutations of the same seed: only the new ones are computed.
    r = EjecutarTrvxLinea(d, "--permutations 9 --checkpoint ck");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    auto filas = Filas(LeerFichero(d / "permutations.tsv"));
    EXPECT_EQ(filas.size(), 9u);
    // Without the two new rows, the first seven must be those of the shorter run: a permutation's
    // value does not depend on how many are asked for.
    filas.erase(8);
    filas.erase(9);
    EXPECT_EQ(filas, Filas(entero));
    for (const auto& [perm, veces] : Registros(d / "ck")) EXPECT_EQ(veces, 1) << "permutation " << perm;
    EXPECT_EQ(Registros(d / "ck").size(), 9u);
}

TEST(PermutacionesRepartidas, ACheckpointOfAnotherSeedOrOfThePlainScanIsRefused) {
    DirectorioTemporal d;
    PrepararPares(d);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--permutations 3 --seed 5 --checkpoint ck").estado, 0);
    ASSERT_EQ(EjecutarTrvxLinea(d, "--checkpoint plano").estado, 0);
    // Three mismatches: another seed, a plain scan's checkpoint given to permutations, and a
    // permutation checkpoint given to the plain scan. All end with status 1, not the 2 of a usage
    // error.
    for (const char* args : {"--permutations 3 --seed 6 --checkpoint ck", "--permutations 3 --checkpoint plano",
                             "--checkpoint ck"}) {
        const auto r = EjecutarTrvxLinea(d, args);
        EXPECT_EQ(r.estado, 1) << args;
        EXPECT_NE(r.errorEstandar.find("belongs to other inputs"), std::string::npos) << args << r.errorEstandar;
    }
}

TEST(PermutacionesOpciones, BadCountsAndSeedsAreUsageErrors) {
    DirectorioTemporal d;
    PrepararPares(d, 6);
    // Two values lie just past a limit: 2147483648 is 2^31, one more than a 32-bit signed integer
    // holds, and 18446744073709551616 is 2^64. The last entry gives a seed without --permutations,
    // which is an error too.
    for (const char* args : {"--permutations 0", "--permutations -3", "--permutations many", "--permutations 2.5",
                             "--permutations ''", "--permutations", "--permutations 2147483648",
                             "--permutations 5 --seed -1", "--permutations 5 --seed 18446744073709551616",
                             "--permutations 5 --seed x1", "--permutations 5 --seed 1e3", "--permutations 5 --seed ''",
                             "--permutations 5 --seed +4", "--seed 3"}) {
        const auto r = EjecutarTrvxLinea(d, args);
        EXPECT_EQ(r.estado, 2) << args;
        EXPECT_NE(r.errorEstandar.find("usage:"), std::string::npos) << args;
    }
    EXPECT_FALSE(Existe(d / "permutations.tsv"));
    // A valid run in the same directory, with the lowest seed, shows that the failures above came
    // from the options and not from the data.
    EXPECT_EQ(EjecutarTrvxLinea(d, "--permutations 2 --seed 0").estado, 0);
}

TEST(PermutacionesOpciones, OtherAnalysesAreRefusedBeforeAnyWork) {
    struct Analisis {
        const char* nombre;
        // The values written to the parameters. A nonzero tipo or origen selects another analysis;
        // the last entry is a plain scan refused for its size alone, as orden 5 means six
        // variables.
        int orden, tipo, origen;
    } analisis[] = {
        {"fuzzy scan", 1, 1, 0},      {"chi-square ratio scan", 1, 3, 0}, {"epistatic models", 1, 4, 0},
        {"conditional analysis", 1, 0, 1}, {"post-hoc report", 1, 0, 2},  {"six variables", 5, 0, 0},
    };
    for (const auto& a : analisis) {
        DirectorioTemporal d;
        Parametros p;
        p.orden = a.orden;
        p.tipoProceso = a.tipo;
        p.origen = a.origen;
        PrepararDirectorio(d, Estudios({"", 2, 0, "0.5", 0}, 8, 2), p);
        const auto r = EjecutarTrvxLinea(d, "--permutations 3");
        EXPECT_EQ(r.estado, 1) << a.nombre;
        EXPECT_NE(r.errorEstandar.find("--permutations cannot be used with this analysis"), std::string::npos)
            << a.nombre << r.errorEstandar;
        // The refusal must come first: no progress text on standard output, no permutations file
        // and nothing in salida.
        EXPECT_EQ(r.salidaEstandar.find("Almacenando"), std::string::npos) << a.nombre;
        EXPECT_FALSE(Existe(d / "permutations.tsv")) << a.nombre;
        EXPECT_TRUE(ArbolFicheros(d / "salida").empty()) << a.nombre;
    }
}

TEST(PermutacionesPiezas, TheGeneratorIsSplitMix64AndTheGroupCountIsExact) {
    // The first outputs of SplitMix64 from state 0, as published with it.
    trvx::SplitMix64 g = trvx::GeneradorPermutacion(0, 0, 0);
    // These constants check the program's own generator, while the relabelling test compares it
    // with the separate copy used here. The calls advance the state, so their order matters.
    EXPECT_EQ(g.Siguiente(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(g.Siguiente(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(g.Siguiente(), 0x06C45D188009454FULL);
    struct {
        std::int64_t V;
        int K;
        // Text, because the count C(V, K) 3^K can exceed 64 bits, as in the first two cases. For V
        // = 28501 and K = 2 it is 406139250 * 9 = 3655253250. With fewer variables than K there
        // are no combinations, hence "0" for 3 and 4.
        const char* grupos;
    } casos[] = {
        {100000, 5, "20247975070873987504860000"},
        {2147483647, 5, "92485649841341396045751248583846251123001261837"},
        {28501, 2, "3655253250"},
        {5, 5, "243"},
        {3, 4, "0"},
        {1, 1, "3"},
    };
    for (const auto& c : casos) EXPECT_EQ(trvx::GruposPorPermutacion(c.V, c.K), c.grupos) << c.V << " " << c.K;
}

}  // namespace
