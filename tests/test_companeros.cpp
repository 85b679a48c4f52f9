// The partner test's sweeps: the generator of the relabelling, T(m, G, p)
// against a count made here from study files relabelled by the documented
// rule (written again here), for members of one to four variables, and
// against the plain pair scan's report of those files, and the same figures
// whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "datos/AlmacenGenotipos.h"
#include "permutaciones/Companeros.h"
#include "reetiquetado_apoyo.h"

namespace {

using namespace trvx::apoyo;

using Miembro = std::vector<int>;

// SplitMix64 from the state the relabelling documents for stratum c of
// study s, member m (its variables ascending), permutation p.
class GeneradorDocumentado : public trvx::prueba::SplitMix64Documentado {
public:
    // The state is worked out first by the static Estado and handed to the base class, whose
    // Siguiente then gives the stream. Two generators built from the same five inputs give the
    // same numbers.
    GeneradorDocumentado(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, const Miembro& m, std::uint64_t c)
        : SplitMix64Documentado(Estado(semilla, p, s, m, c)) {}

private:
    // Each input is multiplied by its own odd constant and the products are joined by XOR, all
    // modulo 2^64, so large seeds simply wrap. Four factors are on hand for the variables, so a
    // member may hold at most four.
    static std::uint64_t Estado(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, const Miembro& m,
                                std::uint64_t c) {
        // The factor goes with a variable's place in the member, not with the variable itself: {1,
        // 0} gives M[0] and {0, 1} gives M[1]. The variables must therefore come in the same
        // ascending order as in the code under test.
        const std::uint64_t M[4] = {0xD1B54A32D192ED03ULL, 0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL,
                                    0x8EBC6AF09C88C6E3ULL};
        std::uint64_t x = (semilla * 0x9E3779B97F4A7C15ULL) ^ (p * 0xBF58476D1CE4E5B9ULL) ^
                          (s * 0x94D049BB133111EBULL) ^ (c * 0x8CB92BA72F3D8DD7ULL);
        for (std::size_t i = 0; i < m.size(); ++i) x ^= static_cast<std::uint64_t>(m[i]) * M[i];
        return x;
    }
};

using trvx::prueba::Estudio;
using trvx::prueba::LecturaCompaneros;
using trvx::prueba::PrepararDirectorio;

// Gives the base-5 digit of one code. Codes 4 to 9 share digit 4, so individuals with any of them
// are shuffled together, while missing (0) is a stratum of its own.
int Estrato(char codigo) { return codigo >= '0' && codigo <= '3' ? codigo - '0' : 4; }

// Study s relabelled for member m in permutation p: the columns with a code
// other than 0, F's then C's, split by their joint code at m's variables
// (sum of code_i 5^(i - 1)); each stratum shuffled, its first columns, as
// many as it held cases, the cases. The relabelled F holds the columns
// labelled cases (those missing everywhere keep their group), C the others,
// both in the pooled order.
Estudio Reetiquetar(const Estudio& e, std::uint64_t semilla, int p, int s, const Miembro& m) {
    // The two groups are treated as one run of columns: q below nF is case q, the rest are
    // controls q - nF. With 70 cases, q = 72 is control 2, counting from 0.
    const std::size_t nF = e.F[0].size(), nC = e.C[0].size(), V = e.F.size();
    const auto codigo = [&](std::size_t q, std::size_t w) { return q < nF ? e.F[w][q] : e.C[w][q - nF]; };
    std::vector<bool> caso(nF + nC);
    std::map<std::uint64_t, std::vector<std::size_t>> estratos;
    // One pass sets the starting label of each column and files it under its stratum. A column
    // without data at any of the V variables enters no stratum, so it takes no part in the shuffle
    // and uses up no random numbers.
    for (std::size_t q = 0; q < nF + nC; ++q) {
        caso[q] = q < nF;
        bool datos = false;
        for (std::size_t w = 0; w < V; ++w) datos = datos || codigo(q, w) != '0';
        // The first variable is the lowest digit. For a member of two variables with codes 3 and
        // 7, c = 3 + 4 * 5 = 23; with four variables the largest value is 624.
        std::uint64_t c = 0, peso = 1;
        for (const int v : m) {
            c += static_cast<std::uint64_t>(Estrato(codigo(q, static_cast<std::size_t>(v - 1)))) * peso;
            peso *= 5;
        }
        // Columns arrive with q rising, so each list starts with its cases followed by its
        // controls. The shuffle begins from this order, and another starting order would give
        // other labels from the same random numbers.
        if (datos) estratos[c].push_back(q);
    }
    // Each stratum has a generator of its own, seeded with c, so the result does not depend on the
    // order in which the strata are visited.
    for (auto& [c, lista] : estratos) {
        std::size_t casos = 0;
        // Cases are told by column number, not by the labels in caso. The count is handed back
        // below, so each stratum, and with it the whole study, keeps its number of cases.
        for (const std::size_t q : lista) casos += q < nF;
        GeneradorDocumentado g(semilla, static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(s), m, c);
        // Fisher-Yates from the end. A list of 5 takes one number for each of j = 4, 3, 2, 1, and
        // a list of one takes none. The count of draws, their order and the plain remainder are
        // all part of the rule: changing any of them gives another relabelling.
        for (std::size_t j = lista.size(); j-- > 1;) std::swap(lista[j], lista[g.Siguiente() % (j + 1)]);
        for (std::size_t i = 0; i < lista.size(); ++i) caso[lista[i]] = i < casos;
    }
    Estudio r{Matriz(V), Matriz(V)};
    // Each row is built by appending codes with q rising, and the label of q alone picks the
    // table. All rows of a table thus stay aligned, and F and C end with the sizes they had
    // before.
    for (std::size_t w = 0; w < V; ++w)
        for (std::size_t q = 0; q < nF + nC; ++q) (caso[q] ? r.F : r.C)[w] += codigo(q, w);
    return r;
}

using trvx::prueba::Z2Documentado;

// Carriers of the combination (m G, u h) and individuals missing one of its
// variables, walking a group's columns.
void Contar(const Matriz& x, const Miembro& m, const std::vector<int>& G, int u, int h, double& portadores,
            double& faltantes) {
    // The results are doubles because they go straight into the Z2 formula. Both are reset here,
    // so callers may pass variables without a value.
    portadores = faltantes = 0;
    for (std::size_t j = 0; j < x[0].size(); ++j) {
        const char b = x[static_cast<std::size_t>(u - 1)][j];
        // Variables count from 1 and rows from 0. As h runs from 1 to 3, a missing code cannot
        // make a carrier, and codes 4 to 9 make neither a carrier nor a missing individual.
        bool porta = b - '0' == h, falta = b == '0';
        for (std::size_t i = 0; i < m.size(); ++i) {
            const char a = x[static_cast<std::size_t>(m[i] - 1)][j];
            porta = porta && a - '0' == G[i];
            falta = falta || a == '0';
        }
        // A column missing at several of the variables adds one to faltantes, not one per
        // variable.
        portadores += porta;
        faltantes += falta;
    }
}

// Group tuple t of a member of n variables, lexicographic: (g_1 .. g_n).
std::vector<int> Tupla(std::size_t t, std::size_t n) {
    std::vector<int> G(n);
    // Reads t as a number in base 3, last variable lowest. For t = 5 and n = 2, the last digit is
    // 5 % 3 + 1 = 3, then t becomes 1 and the first is 2, giving (2, 3).
    for (std::size_t i = n; i-- > 0; t /= 3) G[i] = static_cast<int>(t % 3) + 1;
    return G;
}

// The largest weakest-study Z2 over the combinations (m G, u h), u outside
// m, of the studies as they are; NaN when none has a number in every study.
double MayorMinimo(const std::vector<Estudio>& estudios, const Miembro& m, const std::vector<int>& G, double k) {
    double mayor = std::numeric_limits<double>::quiet_NaN();
    // Group sizes are read from the first study and used for all, so every study must have the
    // same ones. They include the missing columns, whose number goes to the formula separately.
    const auto T1 = static_cast<double>(estudios[0].F[0].size()), T2 = static_cast<double>(estudios[0].C[0].size());
    for (int u = 1; u <= static_cast<int>(estudios[0].F.size()); ++u)
        for (int h = 1; h <= 3 && std::find(m.begin(), m.end(), u) == m.end(); ++h) {
            // The minimum starts at infinity so that the first study's value replaces it.
            double minimo = INFINITY;
            for (const Estudio& e : estudios) {
                double A, NulF, C, NulC;
                Contar(e.F, m, G, u, h, A, NulF);
                Contar(e.C, m, G, u, h, C, NulC);
                const double z2 = Z2Documentado(T1, T2, A, C, k, NulF, NulC);
                // One study without a number spoils the combination for good. The explicit test is
                // needed because std::min(6.2, NaN) returns 6.2 and would drop the NaN.
                minimo = std::isnan(z2) || std::isnan(minimo) ? NAN : std::min(minimo, z2);
            }
            // A comparison with NaN is false, so the first number found has to be let in by the
            // isnan test on mayor.
            if (!std::isnan(minimo) && (std::isnan(mayor) || minimo > mayor)) mayor = minimo;
        }
    return mayor;
}

// One setting of the random studies. The correction is handed both to the code under test and to
// the reference count, so that the two work out the same Z2.
struct Caso {
    const char* nombre;
    int estudios;
    int relleno;  // columns missing everywhere in each group of each study after the first
    double correccion, faltantes, otros;
};

// Random studies of `variables` variables, 70 cases and 67 controls, with
// the case's padding in columns spread over each table.
std::vector<Estudio> Generar(const Caso& c, int variables, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    std::vector<Estudio> r;
    for (int s = 1; s <= c.estudios; ++s) {
        // Braced initialisers are evaluated left to right, so the cases are drawn before the
        // controls and a given seed leads to the same order of draws.
        Estudio e{MatrizAleatoria(azar, variables, 70, c.faltantes, c.otros),
                  MatrizAleatoria(azar, variables, 67, c.faltantes, c.otros)};
        // Study 1 gets no padding. In the others the last column is blanked first and the rest are
        // drawn at random; a draw may hit a column already blanked, so relleno is the most columns
        // that are blanked here, not an exact number.
        for (Matriz* m : {&e.F, &e.C})
            for (int i = 0; s > 1 && i < c.relleno; ++i) {
                const std::size_t j = i == 0 ? (*m)[0].size() - 1 : azar() % (*m)[0].size();
                for (auto& fila : *m) fila[j] = '0';
            }
        r.push_back(e);
    }
    return r;
}

trvx::AlmacenGenotipos Tablas(const std::vector<Estudio>& estudios) { return trvx::prueba::TablasDe(estudios); }

std::vector<trvx::MaximosCompanero> Calcular(const trvx::AlmacenGenotipos& a, const std::vector<std::int32_t>& v,
                                             std::int32_t N, std::uint64_t semilla, double k, int hilos) {
    return trvx::CalcularMaximosCompaneros(LecturaCompaneros(a, k), v, N, semilla, hilos);
}

// Compares bits, with no tolerance: two NaNs are equal whatever their bits, but 0 and -0 differ.
// The reference must therefore reach the very same double as the code under test.
bool Iguales(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Tests pick entries by index, so reordering them or inserting one changes what those tests cover.
// The last entry is used by the one-variable test alone.
const Caso kCasos[] = {
    {"one study", 1, 0, 0.5, 0.08, 0.0},
    {"two studies, padded", 2, 4, 0.5, 0.08, 0.0},
    {"two studies, codes 4 to 9, padded, no correction", 2, 3, 0, 0.1, 0.04},
    {"three studies, codes 4 to 9, padded, correction 0.25", 3, 2, 0.25, 0.05, 0.03},
    {"two studies, sparse, no correction (many pairs with no number)", 2, 1, 0, 0.45, 0.0},
};

TEST(Companeros, EachFigureIsTheStrongestPairOfTheMemberInTheStudiesRelabelledForIt) {
    const std::uint64_t semilla = 7;
    const std::int32_t N = 4;
    for (const Caso& c : kCasos) {
        // More variables than two blocks of the kernels (16), members in the
        // first, a middle and the last one.
        const auto estudios = Generar(c, 37, 3);
        // The tables hold the studies as drawn. The code under test relabels on its own, while the
        // expected figures come from Reetiquetar, so the two meet only in the final numbers.
        const auto tablas = Tablas(estudios);
        const std::vector<std::int32_t> miembros = {1, 16, 23, 37};
        const auto r = Calcular(tablas, miembros, N, semilla, c.correccion, 3);
        ASSERT_EQ(r.size(), miembros.size());
        std::set<std::uint64_t> distintos;
        for (std::size_t i = 0; i < miembros.size(); ++i) {
            const int v = miembros[i];
            ASSERT_EQ(r[i].variable, v);
            ASSERT_EQ(r[i].maximos.size(), static_cast<std::size_t>(3 * N));
            for (int p = 1; p <= N; ++p) {
                std::vector<Estudio> reetiquetados;
                // The study number that enters the seed counts from 1, although the vector counts
                // from 0. The relabelling depends on the member too, so it is made again for each
                // v and p.
                for (int s = 1; s <= c.estudios; ++s)
                    reetiquetados.push_back(Reetiquetar(estudios[s - 1], semilla, p, s, {v}));
                for (int g = 1; g <= 3; ++g) {
                    // Figures are laid out by genotype, then by permutation. With N = 4, g = 2 and
                    // p = 3 the index is 1 * 4 + 3 - 1 = 6.
                    const double T = r[i].maximos[static_cast<std::size_t>((g - 1) * N + p - 1)];
                    const double esperado = MayorMinimo(reetiquetados, {v}, {g}, c.correccion);
                    EXPECT_TRUE(Iguales(T, esperado)) << c.nombre << ": v " << v << " g " << g << " p " << p << ": "
                                                      << T << " against " << esperado;
                    // The set holds bit patterns rather than doubles, because NaN has no place in
                    // the ordering that std::set needs.
                    std::uint64_t bits;
                    std::memcpy(&bits, &T, sizeof T);
                    distintos.insert(bits);
                }
            }
        }
        // Four members, three genotypes and four permutations give 48 figures per case. Asking for
        // more than 6 different ones keeps the agreement above from resting on constant or all-NaN
        // results.
        EXPECT_GT(distintos.size(), 6u) << c.nombre << ": the relabellings hardly change the figures";
    }
}

std::vector<trvx::MaximosCompanero> CalcularMiembros(const trvx::AlmacenGenotipos& a,
                                                     const std::vector<trvx::Miembro>& m, std::int32_t N,
                                                     std::uint64_t semilla, double k, int hilos) {
    return trvx::CalcularMaximosMiembros(LecturaCompaneros(a, k), m, N, semilla, hilos);
}

TEST(Companeros, AMemberOfSeveralVariablesGetsTheStrongestCombinationInTheStudiesRelabelledWithinItsJointGenotype) {
    // Members of the rows of K = 3, 4 and 5: their variables in one block
    // of the kernels, across blocks, and at the last variable.
    const std::vector<trvx::Miembro> miembros = {{2, 9}, {16, 37}, {1, 17, 30}, {3, 20, 23, 37}};
    const std::uint64_t semilla = 11;
    const std::int32_t N = 3;
    for (const Caso& c : {kCasos[0], kCasos[1], kCasos[2], kCasos[3]}) {
        const auto estudios = Generar(c, 37, 4);
        const auto tablas = Tablas(estudios);
        const auto r = CalcularMiembros(tablas, miembros, N, semilla, c.correccion, 3);
        ASSERT_EQ(r.size(), miembros.size());
        std::set<std::uint64_t> distintos;
        for (std::size_t i = 0; i < miembros.size(); ++i) {
            const Miembro m(miembros[i].begin(), miembros[i].end());
            ASSERT_EQ(r[i].Variables(), miembros[i]);
            const std::size_t grupos = trvx::GruposMiembro(m.size());
            ASSERT_EQ(r[i].maximos.size(), grupos * N);
            for (int p = 1; p <= N; ++p) {
                std::vector<Estudio> reetiquetados;
                // The whole member goes into the relabelling, so the strata are joint codes of all
                // its variables and not of each one by itself.
                for (int s = 1; s <= c.estudios; ++s) reetiquetados.push_back(Reetiquetar(estudios[s - 1], semilla, p, s, m));
                for (std::size_t t = 0; t < grupos; ++t) {
                    // The tuple is the outer index and must follow the order of Tupla. With N = 3,
                    // t = 5 and p = 2 the index is 5 * 3 + 1 = 16, which for a member of two
                    // variables is the group (2, 3).
                    const double T = r[i].maximos[t * N + static_cast<std::size_t>(p - 1)];
                    const double esperado = MayorMinimo(reetiquetados, m, Tupla(t, m.size()), c.correccion);
                    EXPECT_TRUE(Iguales(T, esperado)) << c.nombre << ": member " << i << " tuple " << t << " p " << p
                                                      << ": " << T << " against " << esperado;
                    std::uint64_t bits;
                    std::memcpy(&bits, &T, sizeof T);
                    distintos.insert(bits);
                }
            }
        }
        EXPECT_GT(distintos.size(), 20u) << c.nombre << ": the figures hardly differ";
    }
}

TEST(Companeros, AMemberOfSeveralVariablesHasTheSameFiguresFromOneThreadAndFromMany) {
    const Caso c = kCasos[1];
    const auto estudios = Generar(c, 41, 8);
    const auto tablas = Tablas(estudios);
    const std::vector<trvx::Miembro> miembros = {{2, 5}, {2, 17}, {5, 30, 41}, {1, 2, 3, 4}};
    const auto uno = CalcularMiembros(tablas, miembros, 7, 99, c.correccion, 1);
    // Sixteen threads are more than the four members, so this also covers having fewer members
    // than threads. All arguments but the thread count must match the call above.
    const auto muchos = CalcularMiembros(tablas, miembros, 7, 99, c.correccion, 16);
    ASSERT_EQ(muchos.size(), uno.size());
    for (std::size_t i = 0; i < uno.size(); ++i) {
        EXPECT_EQ(muchos[i].Variables(), uno[i].Variables());
        ASSERT_EQ(muchos[i].maximos.size(), uno[i].maximos.size());
        for (std::size_t j = 0; j < uno[i].maximos.size(); ++j)
            EXPECT_TRUE(Iguales(muchos[i].maximos[j], uno[i].maximos[j])) << "member " << i << " at " << j;
    }
}

TEST(Companeros, NoPairWithANumberInEveryStudyIsNan) {
    // Code 1 for everyone and no correction: every pair has an empty cell.
    const std::vector<Estudio> estudios = {{Matriz(3, std::string(6, '1')), Matriz(3, std::string(5, '1'))}};
    const auto tablas = Tablas(estudios);
    // With u at code 1 all 6 cases and 5 controls are carriers and the non-carrier cells are
    // empty; at codes 2 and 3 the carrier cells are. No choice of u and h escapes this.
    const auto r = Calcular(tablas, {1, 3}, 2, 1, 0, 2);
    for (const auto& m : r)
        for (const double x : m.maximos) EXPECT_TRUE(std::isnan(x)) << "variable " << m.variable << ": " << x;
}

TEST(Companeros, OneThreadAndManyGiveTheSameFiguresAndTheProgressEndsAtTheTotal) {
    const Caso c = kCasos[3];
    const auto estudios = Generar(c, 41, 9);
    const auto tablas = Tablas(estudios);
    const std::vector<std::int32_t> miembros = {2, 5, 17, 30, 41};
    const auto uno = Calcular(tablas, miembros, 9, 12345, c.correccion, 1);
    std::uint64_t ultimo = 0, total = 0, llamadas = 0;
    bool crece = true;
    trvx::TablasCompaneros t;
    // The input is filled in by hand here because the call below also passes a progress function.
    // It holds a pointer to the tables, which must outlive the call, and the sizes must be the 70
    // and 67 that Generar draws.
    t.tablas = &tablas;
    t.T1 = 70;
    t.T2 = 67;
    t.correccion = c.correccion;
    // The counters are plain variables captured by reference, so this function relies on its calls
    // not overlapping, even with 16 threads at work.
    const auto progreso = [&](std::uint64_t h, std::uint64_t n) {
        // Equal values in a row are accepted; only a step back fails the test.
        crece = crece && h >= ultimo;
        ultimo = h;
        total = n;
        ++llamadas;
    };
    const auto muchos = trvx::CalcularMaximosCompaneros(t, miembros, 9, 12345, 16, progreso);
    ASSERT_EQ(muchos.size(), uno.size());
    for (std::size_t i = 0; i < uno.size(); ++i) {
        EXPECT_EQ(muchos[i].variable, uno[i].variable);
        ASSERT_EQ(muchos[i].maximos.size(), uno[i].maximos.size());
        for (std::size_t j = 0; j < uno[i].maximos.size(); ++j)
            EXPECT_TRUE(Iguales(muchos[i].maximos[j], uno[i].maximos[j]))
                << "variable " << uno[i].variable << " at " << j;
    }
    EXPECT_GE(llamadas, 1u);
    EXPECT_TRUE(crece);
    // One unit of progress is one member in one permutation: 5 * 9 = 45.
    EXPECT_EQ(total, miembros.size() * 9);
    EXPECT_EQ(ultimo, total);
}

// ---- against the plain scan's report of the relabelled files ---------------

// The largest min_Z2 that report.tsv prints for a row holding (v, g), as
// printed; "nan" when there is none.
std::string MayorDelInforme(const std::string& tsv, int v, int g) {
    std::istringstream in(tsv);
    std::vector<std::string> nombres;
    std::string mayor = "nan";
    // Starts below zero so that a row printing 0 still replaces "nan".
    double valor = -1;
    for (std::string linea; std::getline(in, linea);) {
        if (linea.empty() || linea[0] == '#') continue;
        std::vector<std::string> campos;
        std::istringstream cs(linea);
        for (std::string campo; std::getline(cs, campo, '\t');) campos.push_back(campo);
        // The first line that is neither empty nor a "#" line is the header. Fields are then
        // looked up by column name, so the order of the columns does not matter.
        if (nombres.empty()) {
            nombres = campos;
            continue;
        }
        std::string id[2], gen[2], min;
        for (std::size_t i = 0; i < nombres.size(); ++i) {
            if (nombres[i] == "id_1") id[0] = campos[i];
            if (nombres[i] == "id_2") id[1] = campos[i];
            if (nombres[i] == "genotype_1") gen[0] = campos[i];
            if (nombres[i] == "genotype_2") gen[1] = campos[i];
            if (nombres[i] == "min_Z2") min = campos[i];
        }
        // The member may stand in either place of the pair, and its genotype must be read from the
        // same place as its id.
        const bool suya = (id[0] == std::to_string(v) && gen[0] == std::to_string(g)) ||
                          (id[1] == std::to_string(v) && gen[1] == std::to_string(g));
        if (suya && std::stod(min) > valor) {
            valor = std::stod(min);
            // The printed text is kept, not the parsed number, since the caller compares strings.
            mayor = min;
        }
    }
    return mayor;
}

TEST(Companeros, EachFigureIsWhatTheReportOfThePlainScanOfTheRelabelledFilesPrintsAtBest) {
    const std::uint64_t semilla = 3;
    for (const Caso& c : {kCasos[1], kCasos[2]}) {
        const auto estudios = Generar(c, 19, 5);
        const auto tablas = Tablas(estudios);
        const std::vector<std::int32_t> miembros = {4, 19};
        const auto r = Calcular(tablas, miembros, 2, semilla, c.correccion, 2);
        for (std::size_t i = 0; i < miembros.size(); ++i)
            for (int p = 1; p <= 2; ++p) {
                std::vector<Estudio> reetiquetados;
                for (int s = 1; s <= c.estudios; ++s)
                    reetiquetados.push_back(Reetiquetar(estudios[s - 1], semilla, p, s, {miembros[i]}));
                // A new directory for each member and permutation, so that no result of an earlier
                // scan can reach the report.
                DirectorioTemporal d;
                Parametros q;
                q.orden = 1;
                char k[32];
                std::snprintf(k, sizeof k, "%g", c.correccion);
                q.correccion = k;
                // The threshold is set to 0 because the strongest pair of a relabelled study may
                // be weak, and a pair left out of the report would make the comparison fail.
                q.umbralZ2 = "0";
                PrepararDirectorio(d, reetiquetados, q);
                // The scan has to run first, as the report is made from what it leaves in the
                // directory.
                ASSERT_EQ(EjecutarTrvxLinea(d, "").estado, 0) << c.nombre;
                const auto informe = EjecutarTrvxLinea(d, "report");
                ASSERT_EQ(informe.estado, 0) << c.nombre << informe.errorEstandar;
                const std::string tsv = LeerFichero(d / "report.tsv");
                for (int g = 1; g <= 3; ++g) {
                    char texto[64];
                    const double T = r[i].maximos[static_cast<std::size_t>((g - 1) * 2 + p - 1)];
                    // The report is compared as text with six significant digits, so this format
                    // must be the one used for min_Z2. A NaN printed as "nan" matches the word
                    // MayorDelInforme returns when it finds no row.
                    std::snprintf(texto, sizeof texto, "%g", T);
                    EXPECT_EQ(texto, MayorDelInforme(tsv, miembros[i], g))
                        << c.nombre << ": v " << miembros[i] << " g " << g << " p " << p;
                }
            }
    }
}

TEST(CompanerosPiezas, TheGeneratorIsSplitMix64FromTheDocumentedState) {
    // The first outputs of SplitMix64 from state 0, as published with it.
    trvx::SplitMix64 cero = trvx::GeneradorCompanero(0, 0, 0, 0, 0);
    EXPECT_EQ(cero.Siguiente(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(cero.Siguiente(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(cero.Siguiente(), 0x06C45D188009454FULL);
    // Every factor of the state, each alone and all together, up to the
    // largest seed.
    const std::uint64_t estados[][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
                                        {0, 0, 0, 0, 1}, {7, 200, 2, 28501, 4}, {~0ULL, 19, 3, 1, 3}};
    // Each entry lists seed, permutation, study, variable and stratum, in the order the generator
    // takes them.
    for (const auto& e : estados) {
        trvx::SplitMix64 g = trvx::GeneradorCompanero(e[0], e[1], e[2], e[3], e[4]);
        GeneradorDocumentado d(e[0], e[1], e[2], {static_cast<int>(e[3])}, e[4]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.Siguiente(), d.Siguiente()) << e[0] << " " << e[1] << " " << e[2] << " " << e[3] << " " << e[4];
    }
    // A member of several variables: each variable's factor, by its place.
    const std::vector<trvx::Miembro> miembros = {{1, 0}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1}, {7, 12},
                                                 {3, 900, 28501}, {1, 2, 3, 4}, {5, 5000, 7000, 2000000000}};
    for (const auto& m : miembros)
        for (const std::uint64_t c : {0ULL, 4ULL, 624ULL}) {
            // The strata tried go up to 624 = 4 + 20 + 100 + 500, the joint code of four variables
            // that all have digit 4. The seed of all ones makes the products wrap.
            trvx::SplitMix64 g = trvx::GeneradorMiembro(~0ULL, 19, 2, m, c);
            GeneradorDocumentado d(~0ULL, 19, 2, Miembro(m.begin(), m.end()), c);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(g.Siguiente(), d.Siguiente()) << m.size() << " variables, c " << c;
        }
    // One variable: the pair's generator.
    trvx::SplitMix64 uno = trvx::GeneradorMiembro(5, 6, 7, {8}, 3);
    trvx::SplitMix64 par = trvx::GeneradorCompanero(5, 6, 7, 8, 3);
    // Equal streams mean that a member of one variable is relabelled alike whichever of the two
    // generators is used.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uno.Siguiente(), par.Siguiente());
}

}  // namespace
