// Epistatic model file and epistatic-model scan (scan kind 4).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "control/LimitesProcesos.h"
#include "esperado_parejas.h"
#include "modelos/EvaluacionModelos.h"
#include "modelos/ModelosEpistaticos.h"

using namespace trvx;
using namespace trvx::apoyo;

namespace {

// Tests the epistatic models from the text file to the output of whole runs. The first tests call
// the model functions directly: reading the file, tables and chi-square from cell counts, and the
// threshold decision. The ModelosRun tests fill a RunModelos with studies, models and parameters,
// run trvx on it and compare each worker's files with what esperado::Modelos works out for that
// worker's range, or with text made by hand. Parameters must be set before Ejecutar, which writes
// them to the input files.
std::string TextoModelos(const std::vector<ModeloEpistatico>& m) {
    std::string s;
    for (const auto& x : m) s += std::string(x.texto.data(), 9) + "|";
    return s;
}

}  // namespace

TEST(ModelosEpistaticos, LinesAreReadWhole) {
    DirectorioTemporal dir;
    struct Caso {
        std::string contenido;
        std::string modelos;
        std::vector<std::uint16_t> celdas;
    };
    // Character i sets bit i: 000011011 has ones at 4, 5, 7 and 8, so 16 + 32 + 128 + 256 = 0x1B0.
    // A character other than 1 leaves its bit clear, as the x and the 2 do below.
    const Caso casos[] = {
        {"000011011\n111111111\n000000000\n", "000011011|111111111|000000000|", {0x1B0, 0x1FF, 0}},
        {"100000001\r\n010000000", "100000001|010000000|", {0x101, 0x002}},  // CR LF, last line without end
        {"1x2000001extra\n", "1x2000001|", {0x101}},                          // only nine characters count
        {"", "", {}},
    };
    for (const Caso& c : casos) {
        EscribirFichero(dir / "m.ini", c.contenido);
        // The three entries put in beforehand must be gone after loading, also when the file is
        // empty and gives none.
        std::vector<ModeloEpistatico> m(3);
        CargarModelosEpistaticos(m, dir / "m.ini");
        EXPECT_EQ(TextoModelos(m), c.modelos);
        ASSERT_EQ(m.size(), c.celdas.size());
        for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].celdas, c.celdas[i]) << c.modelos << i;
    }
    // No limit of 256 entries.
    std::string muchos;
    for (int i = 0; i < 300; ++i) muchos += "010101010\n";
    EscribirFichero(dir / "m.ini", muchos);
    std::vector<ModeloEpistatico> m;
    CargarModelosEpistaticos(m, dir / "m.ini");
    EXPECT_EQ(m.size(), 300u);
}

TEST(ModelosEpistaticos, BadFiles) {
    DirectorioTemporal dir;
    std::vector<ModeloEpistatico> m;
    try {
        CargarModelosEpistaticos(m, dir / "falta.ini");
        FAIL();
    } catch (const ErrorFatal& e) {
        EXPECT_EQ(e.mensaje(), "Error al cargar los modelos epistaticos");
    }
    for (const char* contenido : {"000011011\n00001101\n111111111\n", "000011011\n00001101\r\n", "000011011\n\n"}) {
        EscribirFichero(dir / "m.ini", contenido);
        try {
            CargarModelosEpistaticos(m, dir / "m.ini");
            FAIL() << contenido;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find("line 2"), std::string::npos) << e.detalle();
        }
    }
}

TEST(EvaluacionModelos, StatisticsOfReferenceTables) {
    struct Caso {
        TablaModelo t;
        double odds, chi;
    };
    // chi = N (ad - bc)^2 / ((a + b)(c + d)(a + c)(b + d)), worked out apart.
    const Caso casos[] = {
        {{10, 20, 30, 40, 0, 0}, 10.0 * 40 / (20.0 * 30), 100.0 * 200 * 200 / (30.0 * 70 * 40 * 60)},
        {{25, 25, 25, 25, 3, 4}, 1.0, 0.0},
        {{7, 0, 3, 12, 0, 0}, INFINITY, 22.0 * 84 * 84 / (7.0 * 15 * 10 * 12)},
    };
    // Nulls are left out: 3 and 4 in the second table change nothing. The third has no case
    // outside the model, so its odds ratio is 84 / 0, infinity, while its chi-square stays finite
    // at 12.32.
    for (const Caso& c : casos) {
        EXPECT_EQ(OddsRatioModelo(c.t), c.odds);
        EXPECT_NEAR(ChiCuadradoModelo(c.t), c.chi, 1e-9);
    }
    // No cell selected, or all: 0/0.
    EXPECT_TRUE(std::isnan(ChiCuadradoModelo({0, 20, 0, 30, 0, 0})));
    EXPECT_TRUE(std::isnan(OddsRatioModelo({0, 20, 0, 30, 0, 0})));
    EXPECT_TRUE(std::isnan(ChiCuadradoModelo({20, 0, 30, 0, 0, 0})));
}

TEST(EvaluacionModelos, PreparedCountsGiveTheSameTableForEveryModel) {
    std::mt19937_64 azar(5);
    std::uniform_int_distribution<std::int32_t> u(0, 60);
    for (int vez = 0; vez < 20; ++vez) {
        CeldasPar f, c;
        for (auto& x : f.celda) x = u(azar);
        for (auto& x : c.celda) x = u(azar);
        f.nulos = u(azar), c.nulos = u(azar);
        const ConteoPar pf = PrepararConteo(f), pc = PrepararConteo(c);
        for (unsigned m = 0; m < 512; ++m) {
            std::string texto(9, '0');
            for (std::size_t i = 0; i < 9; ++i)
                if (m >> i & 1u) texto[i] = '1';
            const ModeloEpistatico modelo = ModeloDeLinea(texto);
            // Both forms of TablaDeModelo must agree: one gets the nine cells themselves, the
            // other the counts that PrepararConteo made from them.
            const TablaModelo a = TablaDeModelo(f, c, modelo), b = TablaDeModelo(pf, pc, modelo);
            EXPECT_EQ(std::tie(a.dentroF, a.fueraF, a.dentroC, a.fueraC, a.nulosF, a.nulosC),
                      std::tie(b.dentroF, b.fueraF, b.dentroC, b.fueraC, b.nulosF, b.nulosC))
                << m;
        }
    }
}

// The threshold decision without the four-term sum equals the comparison of
// the sum, also for thresholds equal to the value or one step beside it.
TEST(EvaluacionModelos, ThresholdDecisionEqualsComparingTheChiSquare) {
    std::mt19937_64 azar(9);
    std::uniform_int_distribution<std::int32_t> u(0, 300), pequeno(0, 3), grande(0, 40000);
    for (int vez = 0; vez < 20000; ++vez) {
        // Every fourth table has only 0 to 3 in its two case counts, which makes zero totals and
        // so NaN more likely; every eighth, never one of those, has counts up to 40000, where the
        // products of the formula can outgrow 64 bits.
        const bool pocos = vez % 4 == 0;
        TablaModelo t{pocos ? pequeno(azar) : u(azar), pocos ? pequeno(azar) : u(azar), u(azar), u(azar), 0, 0};
        if (vez % 8 == 1) t = {grande(azar), grande(azar), grande(azar), grande(azar), 0, 0};
        const double chi = ChiCuadradoModelo(t);
        // The value itself and its two neighbours among the doubles catch a decision that rounds
        // differently from the sum. NaN on either side makes chi >= umbral false, and the decision
        // has to follow.
        for (double umbral : std::initializer_list<double>{0.0, 3.84, 10.83, chi, std::nextafter(chi, 0.0), std::nextafter(chi, 1e300),
                              chi * (1 + 1e-12), chi * (1 - 1e-12), -1.0, INFINITY, -INFINITY, NAN})
            ASSERT_EQ(ChiAlcanzaUmbral(t, umbral), chi >= umbral)
                << t.dentroF << " " << t.fueraF << " " << t.dentroC << " " << t.fueraC << " " << umbral;
    }
}

namespace {

// One run in its own temporary directory. A test fills it, calls Ejecutar and reads the files with
// Salida; p describes the run to the program, while d and modelos also serve to work out the
// expected values.
struct RunModelos {
    DirectorioTemporal dir;
    Parametros p;
    esperado::EstudiosPar d;
    std::vector<std::string> modelos;  // model lines as written (without line end)
    std::string finLinea = "\n";
    bool EscribirSinModelos = false;  // leave ModelosEpistatico.ini out

    RunModelos() {
        p.tipoProceso = 4;
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        CrearSubdirectoriosSalida(p.rutaSalida);
    }
    // Takes the number of variables from the first case matrix and gives the three groups the same
    // number of individuals n. CF may be empty when the filter is off.
    void Estudios(std::vector<Matriz> F, std::vector<Matriz> C, std::vector<Matriz> CF, int n) {
        d.F = std::move(F);
        d.C = std::move(C);
        d.CF = std::move(CF);
        d.nF = d.nC = d.nCF = n;
        d.numVariables = static_cast<int>(d.F[0].size());
        p.numVariables = d.numVariables;
        p.numEstudios = static_cast<int>(d.F.size());
        p.nF = p.nC = p.nCF = n;
    }
    Ejecucion Ejecutar() {
        EscribirEstudios(p.rutaEntrada, d.F, d.C, d.CF);
        std::string texto;
        for (const auto& m : modelos) texto += m + finLinea;
        if (!EscribirSinModelos) EscribirFichero(dir / "ModelosEpistatico.ini", texto);
        EscribirFichero(dir / "DatosEntrada.txt", TextoDatosEntrada(p));
        return EjecutarTrvx(dir.Ruta());
    }
    std::map<std::string, std::string> Salida() const { return ArbolFicheros(p.rutaSalida); }
};

// The first argument is a plain prefix, not a format string: Resultados/ResModels_ with k = 2
// gives Resultados/ResModels_2.txt.
std::string N(const char* formato, int k) { return formato + std::to_string(k) + ".txt"; }
std::string Res(int k) { return N("Resultados/ResModels_", k); }
std::string Int(int k) { return N("ResultadosIntermedios/ResModelsIntermedios_", k); }
std::string Ok(int k) { return N("FiltroOK/OKModelsVarFiltroOK_", k); }
std::string Err(int k) { return N("FiltroError/VarModelsFiltroError_", k); }
std::string IntF(int k) { return N("ResultadosIntermediosFiltro/ResModelsIntermediosFiltro_", k); }

// Genotypes where every even variable mostly repeats the one before in the
// cases, so that some models pass.
Matriz Ligada(std::mt19937_64& azar, int numVariables, int n, double copia) {
    Matriz m = MatrizAleatoria(azar, numVariables, n, 0.08, 0.04);
    std::bernoulli_distribution b(copia);
    // Indices count from 0, so row 1 is variable 2. Each odd row copies from the even row before
    // it, which stays unchanged, so the links stay within the pairs (1,2), (3,4) and so on.
    for (std::size_t v = 1; v < m.size(); v += 2)
        for (std::size_t i = 0; i < m[v].size(); ++i)
            if (b(azar)) m[v][i] = m[v - 1][i];
    return m;
}

// Starts with four fixed models, among them the one with no cell and the one with every cell, and
// adds random ones up to n. An n below four still gives those four.
std::vector<std::string> ModelosAleatorios(std::mt19937_64& azar, int n) {
    std::vector<std::string> m = {"000000000", "111111111", "100010001", "000011011"};
    std::bernoulli_distribution b(0.4);
    while (static_cast<int>(m.size()) < n) {
        std::string s(9, '0');
        for (char& c : s) c = b(azar) ? '1' : '0';
        m.push_back(s);
    }
    return m;
}

}  // namespace

// Filter and intermediates on, two studies, random data; one worker and four.
TEST(ModelosRun, RandomStudiesFilterAndIntermediatesSeveralWorkers) {
    std::mt19937_64 azar(21);
    std::vector<Matriz> F, C, CF;
    // The cases are strongly linked and the controls weakly. The filter controls follow the cases
    // in the first study and the controls in the second; the checks below need models with both
    // filter verdicts.
    for (int e = 0; e < 2; ++e) {
        F.push_back(Ligada(azar, 10, 50, 0.6));
        C.push_back(Ligada(azar, 10, 50, 0.1));
        CF.push_back(Ligada(azar, 10, 50, e == 0 ? 0.6 : 0.1));
    }
    const std::vector<std::string> modelos = ModelosAleatorios(azar, 12);
    std::string resUno, okUno, errUno;
    for (int trabajadores : {1, 4}) {
        RunModelos r;
        r.Estudios(F, C, CF, 50);
        r.modelos = modelos;
        r.modelos.push_back("010101010");  // in the file, not evaluated
        r.finLinea = trabajadores == 1 ? "\n" : "\r\n";
        r.p.numModelos = 12;
        r.p.intermedios = 1;
        r.p.filtro = 1;
        r.p.umbralZ2 = "3.84";
        r.p.numProcesos = trabajadores;
        const Ejecucion e = r.Ejecutar();
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const auto out = r.Salida();
        EXPECT_EQ(out.size(), 5u * trabajadores);
        const auto limites = EstablecerLimitesProcesos(trabajadores, 10, -1, 0, 12);
        std::string res, ok, err;
        for (int k = 1; k <= trabajadores; ++k) {
            const RangoTrabajador rango = RangoDe(limites, k, 10);
            const auto s = esperado::Modelos(r.d, modelos, 3.84, rango.ini, rango.fin, true);
            EXPECT_EQ(out.at(Res(k)), s.res) << k;
            EXPECT_EQ(out.at(Int(k)), s.intermedios) << k;
            EXPECT_EQ(out.at(Ok(k)), s.ok) << k;
            EXPECT_EQ(out.at(Err(k)), s.error) << k;
            EXPECT_EQ(out.at(IntF(k)), s.intermediosFiltro) << k;
            res += out.at(Res(k));
            ok += out.at(Ok(k));
            err += out.at(Err(k));
        }
        // Models with no cell or every cell have 0/0 as chi-square, which reaches no threshold, so
        // no pair may list them.
        EXPECT_EQ(res.find("000000000"), std::string::npos);
        EXPECT_EQ(res.find("111111111"), std::string::npos);
        if (trabajadores == 1) {
            resUno = res, okUno = ok, errUno = err;
            EXPECT_FALSE(ok.empty());
            EXPECT_FALSE(err.empty());
        } else {
            // The ranges follow one another, so the files joined in worker order equal those of
            // the single worker. The intermediates are not compared in this way, as each of those
            // files begins with its own header.
            EXPECT_EQ(res, resUno);
            EXPECT_EQ(ok, okUno);
            EXPECT_EQ(err, errUno);
        }
    }
}

TEST(ModelosRun, FilterOnIntermediatesOff) {
    std::mt19937_64 azar(8);
    RunModelos r;
    r.Estudios({Ligada(azar, 8, 40, 0.6), Ligada(azar, 8, 40, 0.5)}, {Ligada(azar, 8, 40, 0.1), Ligada(azar, 8, 40, 0.1)},
               {Ligada(azar, 8, 40, 0.3), Ligada(azar, 8, 40, 0.3)}, 40);
    r.modelos = ModelosAleatorios(azar, 30);
    r.p.numModelos = 30;
    r.p.filtro = 1;
    r.p.umbralZ2 = "2.7";
    r.p.numProcesos = 2;
    ASSERT_EQ(r.Ejecutar().estado, 0);
    const auto out = r.Salida();
    ASSERT_EQ(out.size(), 6u);  // results, filter OK, filter error per worker
    const auto limites = EstablecerLimitesProcesos(2, 8, -1, 0, 6);
    for (int k = 1; k <= 2; ++k) {
        const RangoTrabajador rango = RangoDe(limites, k, 8);
        const auto s = esperado::Modelos(r.d, r.modelos, 2.7, rango.ini, rango.fin, true);
        EXPECT_FALSE(s.res.empty());
        EXPECT_EQ(out.at(Res(k)), s.res);
        EXPECT_EQ(out.at(Ok(k)), s.ok);
        EXPECT_EQ(out.at(Err(k)), s.error);
        EXPECT_EQ(out.count(IntF(k)), 0u);
    }
}

// Hand-made: the one pair of two variables, nine individuals, one in each
// cell in the controls; the cases all in cell (3, 3).
TEST(ModelosRun, HandMadePairAndAllOrNoCellModels) {
    RunModelos r;
    r.Estudios({{"333333333", "333333333"}}, {{"111222333", "123123123"}}, {}, 9);
    r.modelos = {"000000000", "111111111", "000000001"};
    r.p.numModelos = 3;
    r.p.intermedios = 1;
    r.p.umbralZ2 = "3.84";
    ASSERT_EQ(r.Ejecutar().estado, 0);
    const auto out = r.Salida();
    ASSERT_EQ(out.size(), 2u);
    // The text of a NaN can carry a sign, so it is taken from the same calculation and not written
    // as a word. In the expected lines the count outside the model comes before the one inside,
    // first for cases, then for controls: 0 9 8 1 means b = 0, a = 9, d = 8, c = 1.
    const std::string nan = esperado::F3(ChiCuadradoModelo({0, 9, 0, 9, 0, 0}));
    // Model (3,3): cases a = 9, b = 0; controls c = 1, d = 8.
    // chi = 18 (72)^2 / (9 9 10 8) = 14.4; odds ratio 72 / 0 = inf.
    EXPECT_EQ(out.at(Int(1)), esperado::CabeceraModelos() + "\n1\t2\n" +
                                  "\t\t000000000\t(G1)\t9\t0\t9\t0\t0\t0\t" + nan + "\t" + nan + "\t\n" +
                                  "\t\t111111111\t(G1)\t0\t9\t0\t9\t0\t0\t" + nan + "\t" + nan + "\t\n" +
                                  "\t\t000000001\t(G1)\t0\t9\t8\t1\t0\t0\tinf\t14.400\t\n");
    EXPECT_EQ(out.at(Res(1)), "1 2 \t000000001\n");
}

// The filter's chi-square is not a number at study 1 (no control and no
// filter control in the risk cell): the filter stops there, verdict OK.
TEST(ModelosRun, FilterNotANumberEndsWithOk) {
    RunModelos r;
    // The last control is in (1, 1) instead of (3, 3), so the risk cell holds no control. Cases
    // against controls then give 18 (81)^2 / (9 9 9 9) = 18 in both studies.
    const Matriz F = {"333333333", "333333333"}, C = {"111222331", "123123121"}, CF = {"111111111", "111111111"};
    r.Estudios({F, F}, {C, C}, {CF, CF}, 9);
    r.modelos = {"000000001"};
    r.p.numModelos = 1;
    r.p.intermedios = 1;
    r.p.filtro = 1;
    ASSERT_EQ(r.Ejecutar().estado, 0);
    const auto out = r.Salida();
    const std::string nan = esperado::F3(ChiCuadradoModelo({0, 9, 0, 9, 0, 0}));
    EXPECT_EQ(out.at(Int(1)), esperado::CabeceraModelos() + "\n1\t2\n" +
                                  "\t\t000000001\t(G1)\t0\t9\t9\t0\t0\t0\tinf\t18.000\t\n" +
                                  "\t\t000000001\t(G2)\t0\t9\t9\t0\t0\t0\tinf\t18.000\t\n");
    // Only G1 appears: the filter does not reach the second study, though the intermediates above
    // hold both.
    EXPECT_EQ(out.at(IntF(1)), "1\t2\n\t\t000000001\t(G1)\t9\t0\t9\t0\t0\t0\t" + nan + "\t" + nan + "\t\n");
    EXPECT_EQ(out.at(Res(1)), "1 2 \t000000001\n");
    EXPECT_EQ(out.at(Ok(1)), "1 2 \t000000001\n");
    EXPECT_EQ(out.at(Err(1)), "");
    // The code that works out expected values is held to the same hand-made text, since the random
    // tests rely on it.
    const auto s = esperado::Modelos(r.d, r.modelos, 3.84, 1, 2, true);
    EXPECT_EQ(out.at(IntF(1)), s.intermediosFiltro);
}

TEST(ModelosRun, NoModelsWritesPairLinesOnly) {
    std::mt19937_64 azar(4);
    RunModelos r;
    r.Estudios({MatrizAleatoria(azar, 4, 10)}, {MatrizAleatoria(azar, 4, 10)}, {}, 10);
    r.p.numModelos = 0;
    r.p.intermedios = 1;
    r.p.numProcesos = 2;
    ASSERT_EQ(r.Ejecutar().estado, 0);  // empty model file
    const auto out = r.Salida();
    const auto limites = EstablecerLimitesProcesos(2, 4, -1, 0, 0);
    std::string todo;
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(out.at(Res(k)), "");
        const RangoTrabajador rango = RangoDe(limites, k, 4);
        EXPECT_EQ(out.at(Int(k)), esperado::Modelos(r.d, {}, 3.84, rango.ini, rango.fin, false).intermedios);
        todo += out.at(Int(k));
    }
    // Two headers in a row mean that the first worker wrote no pair: with no models its range is
    // empty, and the second takes all six pairs.
    EXPECT_EQ(todo, esperado::CabeceraModelos() + esperado::CabeceraModelos() +
                        "\n1\t2\n\n1\t3\n\n1\t4\n\n2\t3\n\n2\t4\n\n3\t4\n");
}

TEST(ModelosRun, ModelFileErrorsEndBeforeAnyWorker) {
    struct Caso {
        std::vector<std::string> modelos;
        bool fichero;
        int numModelos;
        const char* mensaje;  // standard output ends with it
        const char* detalle;  // standard error holds it
    };
    // Three ways to fail: no file, fewer lines than numModelos, and a bad line beyond the
    // numModelos lines that would be used. The last shows that the whole file is checked, while
    // extra good lines are allowed, as in the run with 13 lines for 12 models.
    const Caso casos[] = {
        {{}, false, 1, "Error al cargar los modelos epistaticos", "ModelosEpistatico.ini"},
        {{"000011011", "111000000"}, true, 3, "", "is 3 but ModelosEpistatico.ini holds 2 model lines"},
        {{"000011011", "1110"}, true, 1, "", "line 2"},
    };
    for (const Caso& c : casos) {
        std::mt19937_64 azar(1);
        RunModelos r;
        r.Estudios({MatrizAleatoria(azar, 4, 10)}, {MatrizAleatoria(azar, 4, 10)}, {}, 10);
        r.modelos = c.modelos;
        r.p.numModelos = c.numModelos;
        r.EscribirSinModelos = !c.fichero;
        const Ejecucion e = r.Ejecutar();
        EXPECT_EQ(e.estado, 1) << c.detalle;
        // The line about C1 comes just before the end, so the models are read after the controls
        // are stored.
        const std::string fin = std::string("Almacenando C1\n") + c.mensaje;
        EXPECT_EQ(e.salidaEstandar.substr(e.salidaEstandar.size() - fin.size()), fin) << e.salidaEstandar;
        EXPECT_NE(e.errorEstandar.find(c.detalle), std::string::npos) << e.errorEstandar;
        EXPECT_TRUE(r.Salida().empty());
    }
}

TEST(ModelosRun, FilesThatCannotBeOpened) {
    struct Caso {
        const char* bloqueo;
        const char* mensaje;
    };
    for (const Caso& c : {Caso{"Resultados/ResModels_1.txt", "Error al abrir pFich"},
                          Caso{"FiltroError/VarModelsFiltroError_1.txt", "TRVX Error"},
                          Caso{"ResultadosIntermediosFiltro/ResModelsIntermediosFiltro_1.txt", "TRVX Error"}}) {
        std::mt19937_64 azar(2);
        RunModelos r;
        r.Estudios({MatrizAleatoria(azar, 4, 10)}, {MatrizAleatoria(azar, 4, 10)}, {MatrizAleatoria(azar, 4, 10)},
                   10);
        r.modelos = {"000011011"};
        r.p.numModelos = 1;
        // Filter and intermediates are on so that the run opens all the files that the cases
        // block.
        r.p.intermedios = 1;
        r.p.filtro = 1;
        // A directory with the file's name makes the open fail; its parent was made by the
        // constructor.
        CrearDirectorio(r.p.rutaSalida + "/" + c.bloqueo);
        const Ejecucion e = r.Ejecutar();
        EXPECT_EQ(e.estado, 1);
        const std::size_t pos = e.salidaEstandar.find(c.mensaje);
        ASSERT_NE(pos, std::string::npos) << e.salidaEstandar;
        EXPECT_EQ(e.salidaEstandar.size(), pos + std::string(c.mensaje).size() + 26) << e.salidaEstandar;
        EXPECT_NE(e.errorEstandar.find(c.bloqueo), std::string::npos);
    }
}
