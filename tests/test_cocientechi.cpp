// Chi-square ratio scan (scan kind 3), end to end, plus its statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Apoyo.h"
#include "cocientechi/CeldasPar.h"
#include "cocientechi/HohOtt.h"
#include "control/LimitesProcesos.h"
#include "esperado_parejas.h"

using namespace trvx;
using namespace trvx::apoyo;

namespace {

// A run directory with its study files and DatosEntrada.txt for kind 3.
struct RunHohOtt {
    DirectorioTemporal dir;
    Parametros p;
    esperado::EstudiosPar d;

    // The output subdirectories are made here, before a run, so a test can still put obstacles in
    // them.
    RunHohOtt() {
        p.tipoProceso = 3;
        p.orden = 1;
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        CrearSubdirectoriosSalida(p.rutaSalida);
    }
    // Fills both descriptions of the studies from the same arguments: `p` for the program's input
    // file and `d` for the expected values, so the two cannot disagree. The number of variables
    // comes from the first study's cases, so `F` must not be empty. Nothing is written to disk
    // yet.
    void Estudios(std::vector<Matriz> F, std::vector<Matriz> C, int nF, int nC) {
        d.F = std::move(F);
        d.C = std::move(C);
        d.nF = nF;
        d.nC = nC;
        d.numVariables = static_cast<int>(d.F[0].size());
        p.numVariables = d.numVariables;
        p.numEstudios = static_cast<int>(d.F.size());
        p.nF = nF;
        p.nC = nC;
    }
    // The inputs are written just before the run, so changes made to `p` after Estudios still take
    // effect.
    Ejecucion Ejecutar() {
        EscribirEstudios(p.rutaEntrada, d.F, d.C);
        EscribirFichero(dir / "DatosEntrada.txt", TextoDatosEntrada(p));
        return EjecutarTrvx(dir.Ruta());
    }
    std::map<std::string, std::string> Salida() const { return ArbolFicheros(p.rutaSalida); }
};

// `k` is the number of the worker that writes the file, counted from 1.
std::string Res(int k) { return "ResultadosHohOtt/HohOtt_" + std::to_string(k) + ".txt"; }
std::string Int(int k) { return "ResultadosHohOtt/IntermediosHohOtt_" + std::to_string(k) + ".txt"; }

// Random genotypes where every even variable mostly repeats the one before,
// so that some pairs have a large chi-square.
Matriz MatrizLigada(std::mt19937_64& azar, int numVariables, int individuos) {
    Matriz m = MatrizAleatoria(azar, numVariables, individuos, 0.08, 0.04);
    std::bernoulli_distribution copia(0.7);
    // Indices 1, 3, 5 are variables 2, 4, 6. Each individual's genotype is copied with probability
    // 0.7, missing ones too, so the pair is strongly but not perfectly associated.
    for (std::size_t v = 1; v < m.size(); v += 2)
        for (std::size_t i = 0; i < m[v].size(); ++i)
            if (copia(azar)) m[v][i] = m[v - 1][i];
    return m;
}

// Counts the occurrences of `patron`, which equals the number of lines when it is a line break.
int ContarLineas(const std::string& s, const std::string& patron) {
    int n = 0;
    for (std::size_t i = s.find(patron); i != std::string::npos; i = s.find(patron, i + 1)) ++n;
    return n;
}

}  // namespace

// The lengths lie just below, at and just above multiples of 64, where a count over packed words
// could lose individuals or take in unused bits.
TEST(CeldasPar, BitPlanesEqualScalarCountOverManyLengths) {
    std::mt19937_64 azar(7);
    for (int individuos : {1, 2, 63, 64, 65, 127, 128, 129, 200, 300}) {
        Matriz m = MatrizAleatoria(azar, 6, individuos, 0.15, 0.1);
        // With one individual the half is 0, so the line is empty.
        m[5] = m[5].substr(0, static_cast<std::size_t>(individuos / 2));  // short line: padded with 0
        TablaGenotipos t(6, individuos);
        for (int v = 1; v <= 6; ++v) t.RellenarVariable(v, m[static_cast<std::size_t>(v - 1)]);
        for (int j = 1; j <= 6; ++j)
            for (int k = j + 1; k <= 6; ++k) {
                // The fast count is held against two references. The scalar one reads the same
                // table, so it would share a mistake made in filling it; the count from the text
                // does not use the table and would show it.
                const CeldasPar rapido = ContarCeldasPar(t, j, k);
                EXPECT_EQ(rapido, ContarCeldasParEscalar(t, j, k)) << individuos << " " << j << " " << k;
                const esperado::Tabla3x3 texto = esperado::Contar(m, j, k, individuos);
                // Genotypes run from 1 to 3, the reference array from 0 to 2.
                for (int a = 1; a <= 3; ++a)
                    for (int b = 1; b <= 3; ++b) EXPECT_EQ(rapido.Celda(a, b), texto.o[a - 1][b - 1]);
                EXPECT_EQ(rapido.nulos, texto.nulos);
            }
    }
}

TEST(HohOtt, ChiSquareOfReferenceTables) {
    struct Caso {
        std::array<std::int32_t, 9> celdas;
        double chi;
    };
    // In the last table the rows add up to 7, 10 and 13 and the columns to 8, 9 and 13. Its first
    // cell has E = 7 * 8 / 30 = 1.867 and so contributes (4 - 1.867)^2 / 1.867 = 2.438.
    const Caso casos[] = {
        {{10, 0, 0, 0, 10, 0, 0, 0, 10}, 60.0},  // perfect association: N (3 - 1)
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 0.0},      // independence
        {{1, 1, 1, 2, 2, 2, 3, 3, 3}, 0.0},      // proportional rows
        // sum of (O - E)^2 / E with E = Ri Cj / N, N = 30, worked out apart
        {{4, 2, 1, 3, 5, 2, 1, 2, 10}, 12.502852916314454},
    };
    for (const Caso& c : casos) {
        CeldasPar t;
        t.celda = c.celdas;
        EXPECT_NEAR(ChiCuadradoTabla(t), c.chi, 1e-9);
    }
    CeldasPar vacia;
    // With no individuals there is no expected count to divide by; the result must be not a number
    // rather than 0, which would read as independence.
    EXPECT_TRUE(std::isnan(ChiCuadradoTabla(vacia)));
    CeldasPar columnaVacia;
    // The third column is empty, so its expected counts are 0 and its terms are 0 / 0; the whole
    // sum becomes not a number although the other cells hold data.
    columnaVacia.celda = {3, 4, 0, 2, 5, 0, 1, 1, 0};
    EXPECT_TRUE(std::isnan(ChiCuadradoTabla(columnaVacia)));
}

TEST(HohOtt, RatioRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        double xF, xC, cociente;
    };
    // The ratio is the larger value over the smaller, so 7.78 and 2.0 give 3.89 in either order,
    // and a zero on one side gives infinity. -666 marks a pair whose larger value is too small:
    // 7.77 still gets it and 7.78 does not. A missing value beside 5.0 gives the marker too, but
    // beside 9.0 the result is not a number.
    const Caso casos[] = {
        {7.0, 7.7, -666}, {7.77, 0.0, -666}, {7.78, 2.0, 3.89}, {2.0, 7.78, 3.89}, {10.0, 10.0, 1.0},
        {0.0, 9.0, inf},  {9.0, 0.0, inf},   {5.0, nan, -666},  {nan, 9.0, nan},    {9.0, nan, nan},
        {nan, nan, nan},
    };
    for (const Caso& c : casos) {
        const double r = CocienteHohOtt(c.xF, c.xC);
        // Not a number differs even from itself, so it needs its own check. The others can be
        // compared exactly: halving 7.78 loses no precision.
        if (std::isnan(c.cociente))
            EXPECT_TRUE(std::isnan(r)) << c.xF << " " << c.xC;
        else
            EXPECT_EQ(r, c.cociente) << c.xF << " " << c.xC;
    }
}

// Variables of a hand-made study of nine individuals:
//   1: 111222333, 2: 111222333 (same as 1), 3: 123123123, 4: all missing.
// Cases: 1-2 perfectly associated (chi 18); controls: 1-2 independent (chi 0).
TEST(HohOttRun, HandMadeCasesOneStudy) {
    RunHohOtt r;
    // In the cases, variables 1 and 2 fill only the diagonal, three individuals in each cell: 9 *
    // (3 - 1) = 18. In the controls each of the nine cells holds one individual, and the expected
    // count is 3 * 3 / 9 = 1, so the sum is 0.
    const Matriz F = {"111222333", "111222333", "123123123", "000000000"};
    const Matriz C = {"111222333", "123123123", "123123123", "000000000"};
    r.Estudios({F}, {C}, 9, 9);
    r.p.intermedios = 1;
    r.p.umbralZ2 = "2";
    const Ejecucion e = r.Ejecutar();
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    const auto out = r.Salida();
    // One worker writes two files, its results and its intermediates.
    ASSERT_EQ(out.size(), 2u);
    // 1_2: cases 18, controls 0: the ratio is infinite and passes.
    // 1_3: cases 0, controls 0 (independent in both): the marker text.
    // 2_3: cases 0, controls 18 (2 and 3 equal in the controls): infinite.
    // x_4: every individual missing in 4: both tables empty, not a number.
    const std::string nan = esperado::F3(ChiCuadradoTabla(CeldasPar{}));
    const std::string esperadoInt = std::string(esperado::CabeceraHohOtt()) +
                                    "1_2    (G1)      18.000   0.000   inf\n"
                                    "1_3    (G1)      0.000   0.000   No cumple condición de cálculo.\n"
                                    "1_4    (G1)      " + nan + "   " + nan + "   " + nan + "\n"
                                    "2_3    (G1)      0.000   18.000   inf\n"
                                    "2_4    (G1)      " + nan + "   " + nan + "   " + nan + "\n"
                                    "3_4    (G1)      " + nan + "   " + nan + "   " + nan + "\n";
    EXPECT_EQ(out.at(Int(1)), esperadoInt);
    // Only infinite ratios pass the threshold of 2; neither the marker nor a ratio that is not a
    // number counts as a pass.
    EXPECT_EQ(out.at(Res(1)), "1 2\n2 3\n");
    // The text was computed instead of written out because the sign printed for such a value can
    // vary between platforms; this checks that it does say "nan".
    EXPECT_NE(nan.find("nan"), std::string::npos);
    // The same by the plain count.
    const auto s = esperado::HohOtt(r.d, 2, 1, 4);
    // Agreement with the text written by hand also vouches for the helper, which the tests on
    // random studies rely on.
    EXPECT_EQ(out.at(Int(1)), s.intermedios);
    EXPECT_EQ(out.at(Res(1)), s.resultados);
}

// A pair must pass in every study to be a result. Here study 1 gives infinity and study 2 gives 18
// / 18 = 1, below 1.5.
TEST(HohOttRun, PassesStudyOneFailsStudyTwo) {
    RunHohOtt r;
    const Matriz F = {"111222333", "111222333"};
    const Matriz C1 = {"111222333", "123123123"};
    const Matriz C2 = {"111222333", "111222333"};  // controls as associated as the cases: ratio 1
    r.Estudios({F, F}, {C1, C2}, 9, 9);
    r.p.intermedios = 1;
    r.p.umbralZ2 = "1.5";
    const Ejecucion e = r.Ejecutar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const auto out = r.Salida();
    EXPECT_EQ(out.at(Int(1)), std::string(esperado::CabeceraHohOtt()) +
                                  "1_2    (G1)      18.000   0.000   inf\n"
                                  "1_2    (G2)      18.000   18.000   1.000\n");
    // The results file must exist though it is empty: at() throws when it is absent.
    EXPECT_EQ(out.at(Res(1)), "");
}

// The last individual of the file counts: with nine individuals the table
// has nine entries, and a last individual that breaks the pattern changes it.
TEST(HohOttRun, EveryIndividualFromFirstToLastIsCounted) {
    RunHohOtt r;
    // The tenth individual makes the cases' table 3, 0, 1 / 0, 3, 0 / 0, 0, 3, with chi 10 * (9/12
    // + 1/16 + 9/9 + 9/12 - 1) = 15.625. Left out, it would give 18.
    const Matriz F = {"1112223331", "1112223333"};
    const Matriz C = {"1112223330", "1231231233"};
    r.Estudios({F}, {C}, 10, 10);
    r.p.intermedios = 1;
    r.p.umbralZ2 = "0";
    ASSERT_EQ(r.Ejecutar().estado, 0);
    const auto out = r.Salida();
    const auto s = esperado::HohOtt(r.d, 0, 1, 2);
    EXPECT_EQ(out.at(Int(1)), s.intermedios);
    // Controls: the tenth individual is missing in variable 1, so 9 counted:
    // independent table, chi 0; the cases' tenth individual is in cell (1,3).
    EXPECT_NE(out.at(Int(1)).find("   0.000   inf\n"), std::string::npos) << out.at(Int(1));
}

TEST(HohOttRun, OrderOtherThanPairsStartsNoWorker) {
    RunHohOtt r;
    std::mt19937_64 azar(3);
    r.Estudios({MatrizAleatoria(azar, 5, 20)}, {MatrizAleatoria(azar, 5, 20)}, 20, 20);
    // Kind 3 handles pairs only; another order ends with status 0 and no output files, even with
    // three workers asked for.
    r.p.orden = 2;
    r.p.intermedios = 1;
    r.p.numProcesos = 3;
    const Ejecucion e = r.Ejecutar();
    EXPECT_EQ(e.estado, 0);
    EXPECT_TRUE(r.Salida().empty());
    // Both stamps: "%s" after the loading messages, then "\n%s".
    const std::string& so = e.salidaEstandar;
    const std::size_t fin = so.find("Almacenando C1\n") + std::string("Almacenando C1\n").size();
    const std::string sellos = so.substr(fin);
    // The first stamp takes 24 characters and its own line break; a second line break, at index
    // 25, comes before the end stamp.
    EXPECT_EQ(sellos.size(), 24u + 1 + 1 + 24 + 1) << sellos;
    EXPECT_EQ(sellos[25], '\n');
}

TEST(HohOttRun, RandomStudiesSeveralWorkersEqualOneWorker) {
    // The studies are drawn once, outside the loop over worker counts, because each draw advances
    // the generator and both runs need the same data.
    std::mt19937_64 azar(11);
    std::vector<Matriz> F, C;
    for (int e = 0; e < 2; ++e) {
        F.push_back(MatrizLigada(azar, 14, 45));
        // The first study's controls are unlinked, so linked pairs of its cases can reach high
        // ratios; the second study has linked pairs on both sides.
        C.push_back(e == 0 ? MatrizAleatoria(azar, 14, 40, 0.08, 0.04) : MatrizLigada(azar, 14, 40));
    }
    std::string resultadosUno;
    for (int trabajadores : {1, 3}) {
        RunHohOtt r;
        r.Estudios(F, C, 45, 40);
        r.p.intermedios = 1;
        r.p.umbralZ2 = "1.2";
        r.p.numProcesos = trabajadores;
        const Ejecucion e = r.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const auto out = r.Salida();
        ASSERT_EQ(out.size(), 2u * trabajadores);
        // The program's own division of the work tells which first variables each worker has, so
        // each file can be checked by itself.
        const auto limites = EstablecerLimitesProcesos(trabajadores, 14, 1, 0, 0);
        std::string concatenados;
        for (int k = 1; k <= trabajadores; ++k) {
            const RangoTrabajador rango = RangoDe(limites, k, 14);
            const auto s = esperado::HohOtt(r.d, 1.2, rango.ini, rango.fin);
            EXPECT_EQ(out.at(Res(k)), s.resultados) << k;
            EXPECT_EQ(out.at(Int(k)), s.intermedios) << k;
            concatenados += out.at(Res(k));
        }
        if (trabajadores == 1) {
            resultadosUno = concatenados;
            // Without some results and some marker lines, the comparisons could succeed on empty
            // or one-sided output.
            EXPECT_GT(ContarLineas(resultadosUno, "\n"), 0);
            EXPECT_GT(ContarLineas(out.at(Int(1)), "No cumple"), 0);
        } else {
            // Joined in worker order, the files must equal the single worker's: no pair is lost,
            // repeated or moved where two ranges meet.
            EXPECT_EQ(concatenados, resultadosUno);
        }
    }
}

TEST(HohOttRun, IntermediatesOffWritesOnlyResults) {
    RunHohOtt r;
    std::mt19937_64 azar(5);
    r.Estudios({MatrizAleatoria(azar, 6, 30)}, {MatrizAleatoria(azar, 6, 30)}, 30, 30);
    r.p.umbralZ2 = "0";
    r.p.numProcesos = 2;
    ASSERT_EQ(r.Ejecutar().estado, 0);
    const auto out = r.Salida();
    // Two workers with one file each; with intermediates on there would be four.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.at(Res(1)) + out.at(Res(2)), esperado::HohOtt(r.d, 0, 1, 6).resultados);
}

TEST(HohOttRun, FilesThatCannotBeOpened) {
    struct Caso {
        const char* bloqueo;  // a directory in the way of this file
        const char* mensaje;
    };
    // A directory cannot be opened for writing even by root, whereas file permissions would not
    // stop root. The second case needs the intermediates on, or that file would not be opened.
    for (const Caso& c : {Caso{"ResultadosHohOtt/HohOtt_1.txt", "Error al abrir pFich"},
                          Caso{"ResultadosHohOtt/IntermediosHohOtt_1.txt", "TRVX Error"}}) {
        RunHohOtt r;
        std::mt19937_64 azar(2);
        r.Estudios({MatrizAleatoria(azar, 4, 10)}, {MatrizAleatoria(azar, 4, 10)}, 10, 10);
        r.p.intermedios = 1;
        CrearDirectorio(r.p.rutaSalida + "/" + c.bloqueo);
        const Ejecucion e = r.Ejecutar();
        EXPECT_EQ(e.estado, 1) << c.mensaje;
        const std::string& so = e.salidaEstandar;
        const std::size_t pos = so.find(c.mensaje);
        ASSERT_NE(pos, std::string::npos) << so;
        // The message, then the end stamp ("\n" and 24 characters and "\n").
        EXPECT_EQ(so.size(), pos + std::string(c.mensaje).size() + 26) << so;
        // Standard output carries only the short message; the path that failed is named on the
        // error output.
        EXPECT_NE(e.errorEstandar.find(c.bloqueo), std::string::npos) << e.errorEstandar;
    }
}
