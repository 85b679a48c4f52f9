// `trvx report` end to end: a scan (or a hand-written result set) in a run
// directory, then the report, whose every figure must equal the analyses' own
// records of the same combination: PosHoc.txt of a post-hoc run over the
// results, the scan's intermediate records, the filter's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe_apoyo.h"
#include "informe_corrida.h"

namespace ap = trvx::apoyo;
using namespace informe_apoyo;
using namespace informe_corrida;

namespace {

// ---- the combination scan and the conditional analysis ---------------------

const Caso kCasosCombinacion[] = {
    {"single variables, hard kind", 0, 0, 0, "1.2"},
    {"pairs, hard kind, three workers", 1, 0, 0, "2.2", 3},
    {"triples, hard kind, two workers", 2, 0, 0, "2.5", 2},
    {"pairs, fuzzy kind, two workers", 1, 1, 0, "1.5", 2},
    {"conditional analysis, conditional variant", 1, 0, 1, "2.0", 2},
    {"conditional analysis, simultaneous triples", 2, 0, 1, "1.5", 1, 0, 1},
};

// The number of variables K in a row. A scan of order 0 gives single variables and one of order 2
// triples; the conditional analysis gives pairs unless it is simultaneous, when the order counts
// again.
int VariablesDe(const Caso& c) { return c.origen == 1 && c.simultaneo == 0 ? 2 : c.orden + 1; }

// The fixture holds nothing but its parameter: every test builds a run directory of its own from
// the Caso, so the cases share no files.
class InformeCombinaciones : public ::testing::TestWithParam<Caso> {};

// Each row is turned back into the result line it came from, and that line plus the study number
// is the key into the post-hoc and intermediate records. The figures are compared as printed text,
// so the report may not round them differently.
TEST_P(InformeCombinaciones, EveryFigureIsTheAnalysesOwnAndRowsAreRanked) {
    const Caso& c = GetParam();
    const int K = VariablesDe(c);
    Corrida run(c);
    run.Escanear();
    // With this file the rows carry ids, positions and named genotypes, which the checks below
    // translate back to numbers and codes.
    ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
    const auto e = run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;

    const std::string salida = run.dir / "salida";
    // A scan of single variables is read as the work of one worker, whatever number of processes
    // the case asks for.
    const int trabajadores = c.origen == 0 && K == 1 ? 1 : c.procesos;
    const auto resultados = LineasTrabajadores(salida, "Resultados/Res_", trabajadores);
    ASSERT_FALSE(resultados.empty()) << "the fixture must give results";
    const Informe inf = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(inf.filas.size(), resultados.size());

    // The '#' lines state the threshold with its two-sided p-value.
    const std::string umbral =
        "Z2 >= " + TextoG(Numero(c.umbral)) + ", two-sided p = " + TextoG(std::erfc(std::sqrt(Numero(c.umbral) / 2)));
    // The p-value of the threshold follows from Z2 having one degree of freedom: Z2 = 2.2 gives
    // erfc(sqrt(1.1)), about 0.14. Both numbers must stand together in one line.
    EXPECT_TRUE(std::any_of(inf.comentarios.begin(), inf.comentarios.end(), [&](const std::string& l) {
        return l.find(umbral) != std::string::npos;
    })) << umbral;

    // The order of the columns is part of the format, so the whole list is compared. A pair has 2
    // + 2 * 4 + 8 * kS + 4 columns, and one more with the filter.
    std::vector<std::string> columnas = {"rank", "record"};
    for (int i = 1; i <= K; ++i)
        for (const char* n : {"id_", "chr_", "pos_", "genotype_"}) columnas.push_back(n + std::to_string(i));
    for (int s = 1; s <= kS; ++s)
        for (const char* n : {"cases_", "cases_missing_", "controls_", "controls_missing_", "OR_", "Z_", "Z2_", "p_"})
            columnas.push_back(n + std::to_string(s));
    for (const char* n : {"min_Z2", "p_joint", "p_bonferroni", "direction"}) columnas.push_back(n);
    if (c.filtro) columnas.push_back("filter");
    EXPECT_EQ(inf.columnas, columnas);
    // The number of tests is read from the report's own heading and handed to the check of the
    // significance columns, which ties the two together.
    const double pruebas = PruebasDeCabecera(inf);

    // An independent source for OR, Z and Z2: the post-hoc run works on the very result lines the
    // scan left.
    const auto poshoc = run.PosHoc(resultados, K);
    const auto intermedios = LeerIntermedios(salida, K, trabajadores);
    const auto ok = LineasTrabajadores(salida, "FiltroOK/OKVarFiltroOK_", trabajadores);
    const auto error = LineasTrabajadores(salida, "FiltroError/VarFiltroError_", trabajadores);
    // Three genotypes for each variable: 3, 9 or 27 groups for one, two or three variables.
    const int grupos = static_cast<int>(std::pow(3, K));
    std::map<std::string, int> filasPorRegistro;
    for (std::size_t r = 0; r < inf.filas.size(); ++r) {
        const auto& f = inf.filas[r];
        SCOPED_TRACE("row " + std::to_string(r + 1));
        // The rows are looked up by column name, which would not show a field too many or too few,
        // so the count is checked on its own.
        EXPECT_EQ(f.at("#campos"), std::to_string(columnas.size()));
        EXPECT_EQ(f.at("rank"), std::to_string(r + 1));
        // The record's result line, read back from the files in worker order.
        const std::size_t registro = std::stoul(f.at("record"));
        ++filasPorRegistro[f.at("record")];
        std::string linea;
        for (int i = 1; i <= K; ++i) {
            const std::string n = std::to_string(i);
            const std::string& id = f.at("id_" + n);
            // The number in an id starts after two characters and is 100 above the variable's own,
            // so 105 there means variable 5. The comparison with Id(v) below confirms the way
            // back.
            const int v = std::stoi(id.substr(2)) - 100;
            EXPECT_EQ(id, Id(v));
            EXPECT_EQ(f.at("chr_" + n), Chr(v));
            EXPECT_EQ(f.at("pos_" + n), Pos(v));
            // Finds the code, 1 to 3, whose name for this variable is the printed genotype; 0 is
            // left when none matches, and the row cannot be followed any further.
            int g = 0;
            for (int h = 1; h <= 3; ++h)
                if (Genotipo(v, h) == f.at("genotype_" + n)) g = h;
            ASSERT_NE(g, 0) << f.at("genotype_" + n);
            // Builds the line as the scan writes it, variable and group in turn: group 1 of
            // variable 3 with group 2 of variable 5 is "3 1 5 2".
            linea += (i > 1 ? " " : "") + std::to_string(v) + " " + std::to_string(g);
        }
        // Only for the hard kind does a record number, counted from 1, point at one line. A fuzzy
        // record of a pair spans nine lines, so its number is no index into them.
        if (!c.tipo) {
            ASSERT_LE(registro, resultados.size());
            EXPECT_EQ(resultados[registro - 1], linea);
        }
        double minimo = INFINITY;
        for (int s = 1; s <= kS; ++s) {
            const std::string n = std::to_string(s);
            const auto& ph = poshoc.at(linea + " " + n);
            // Text against text: a figure that is equal as a number but printed with other digits
            // fails here.
            EXPECT_EQ(f.at("OR_" + n), ph[0]);
            EXPECT_EQ(f.at("Z_" + n), ph[1]);
            EXPECT_EQ(f.at("Z2_" + n), ph[2]);
            if (!c.tipo) {  // a fuzzy record's other groups have no intermediate record of every study
                const auto& im = intermedios.at(linea + " " + n);
                EXPECT_EQ(f.at("cases_" + n), im[0]);
                EXPECT_EQ(f.at("cases_missing_" + n), im[1]);
                EXPECT_EQ(f.at("controls_" + n), im[2]);
                EXPECT_EQ(f.at("controls_missing_" + n), im[3]);
            }
            const double z = Numero(f.at("Z_" + n));
            // Z as printed has six digits: the p-value agrees to about four.
            EXPECT_NEAR(Numero(f.at("p_" + n)), std::erfc(std::fabs(z) / std::sqrt(2.0)),
                        2e-4 * Numero(f.at("p_" + n)));
            minimo = std::min(minimo, Numero(f.at("Z2_" + n)));
        }
        // The minimum over the studies is what the rows are ranked by, so the strongest row is the
        // one whose weakest study is strongest.
        EXPECT_EQ(Numero(f.at("min_Z2")), minimo);
        ComprobarSignificacion(f, kS, pruebas);
        if (c.filtro) {
            // The scan sorts each result into one of two lists. A line in both or in neither would
            // leave the verdict undefined, so exactly one must hold it before the column is
            // judged.
            const bool enOK = std::count(ok.begin(), ok.end(), linea) > 0;
            const bool enError = std::count(error.begin(), error.end(), linea) > 0;
            ASSERT_NE(enOK, enError) << linea;
            EXPECT_EQ(f.at("filter"), enOK ? "confirmed" : "rejected");
        }
        if (r > 0) {
            const auto& antes = inf.filas[r - 1];
            const double a = Numero(antes.at("min_Z2")), b = Numero(f.at("min_Z2"));
            EXPECT_GE(a, b);
            // Rows of equal counts in every study have equal figures: a tie,
            // which keeps the order of reading (a record's groups share it).
            bool empate = true;
            // A tie is recognised by the counts and not by min_Z2, since rows with different
            // counts can still print the same figure.
            for (int s = 1; s <= kS; ++s)
                for (const char* n : {"cases_", "cases_missing_", "controls_", "controls_missing_"})
                    empate = empate && antes.at(n + std::to_string(s)) == f.at(n + std::to_string(s));
            if (empate) {
                // Equal record numbers are allowed, because the groups of one fuzzy record can tie
                // with each other.
                EXPECT_LE(std::stoul(antes.at("record")), registro) << "ties keep file order";
            }
        }
    }
    // A fuzzy record stands for all 3^K groups of its combination.
    for (const auto& [registro, n] : filasPorRegistro) EXPECT_EQ(n, c.tipo ? grupos : 1) << "record " << registro;
    // The row count was matched to a list that is not empty, so row 0 exists; its first id has to
    // appear in the picture.
    ComprobarImagen(run.dir / "report.svg", inf.filas[0].at("id_1"));
}

INSTANTIATE_TEST_SUITE_P(Analisis, InformeCombinaciones, ::testing::ValuesIn(kCasosCombinacion), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores, so "pairs, hard kind" becomes
    // "pairs__hard_kind". The cast is needed because isalnum is undefined for a negative char.
    for (const char* p = info.param.nombre; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// ---- options and special runs ----------------------------------------------

TEST(Informe, TopKeepsTheStrongestRowsOfTheFullReport) {
    // The full report is read before the second run, which writes its shorter one over the same
    // file.
    Corrida run({"pairs", 1, 0, 0, "1.5", 2});
    run.Escanear();
    ASSERT_EQ(run.Informar().estado, 0);
    const Informe todo = LeerInforme(run.dir / "report.tsv");
    // There must be more rows than the four asked for, or the option would have nothing to cut.
    ASSERT_GT(todo.filas.size(), 4u);
    const auto e = run.Informar({"--top", "4"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const Informe top = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(top.filas.size(), 4u);
    // Whole rows are compared, rank and record included, so the cut may not renumber anything.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(top.filas[i], todo.filas[i]);
    EXPECT_NE(top.comentarios.back().find("--top 4"), std::string::npos) << top.comentarios.back();
    // More than there are: every row.
    ASSERT_EQ(run.Informar({"--top=100000"}).estado, 0);
    // A limit above the number of rows changes none of them; this run also gives the option in its
    // form with an equals sign.
    EXPECT_EQ(LeerInforme(run.dir / "report.tsv").filas, todo.filas);
}

TEST(Informe, WithoutVariablesFileNumbersStandForIdsAndCodesForGenotypes) {
    Corrida run({"single variables", 0, 0, 0, "1.2"});
    run.Escanear();
    const auto e = run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const Informe inf = LeerInforme(run.dir / "report.tsv");
    const auto resultados = LineasTrabajadores(run.dir / "salida", "Resultados/Res_", 1);
    ASSERT_EQ(inf.filas.size(), resultados.size());
    ASSERT_FALSE(resultados.empty());
    for (const auto& f : inf.filas) {
        // Records count from 1 over the lines in worker order. For single variables a line is the
        // variable's number and its group, which then stand in the id and genotype columns as they
        // are.
        const auto w = Palabras(resultados[std::stoul(f.at("record")) - 1]);
        EXPECT_EQ(f.at("id_1"), w[0]);
        EXPECT_EQ(f.at("genotype_1"), w[1]);
        EXPECT_EQ(f.at("chr_1"), "NA");
        EXPECT_EQ(f.at("pos_1"), "NA");
    }
    // Without positions the axis of the picture runs over the variable numbers.
    ComprobarImagen(run.dir / "report.svg", "variable number");
}

// A threshold of 1e9 is out of reach, so the scans finish without a single result. That is a
// success with a full heading, not a failure, for single variables, fuzzy pairs and combinations
// of five alike.
TEST(Informe, NoResultsGiveTheHeaderAndAFrameSayingSo) {
    for (const Caso& c :
         {Caso{"single", 0, 0, 0, "1e9"}, Caso{"pairs", 1, 1, 0, "1e9", 2}, Caso{"five", 4, 0, 0, "1e9"}}) {
        Corrida run(c);
        run.Escanear();
        const auto e = run.Informar();
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const Informe inf = LeerInforme(run.dir / "report.tsv");
        EXPECT_TRUE(inf.filas.empty());
        EXPECT_EQ(inf.columnas.front(), "rank");
        EXPECT_EQ(inf.columnas.back(), c.filtro ? "filter" : "direction");
        ComprobarImagen(run.dir / "report.svg", "no results");
    }
}

// Result files written by hand: the same group found by two workers ties,
// and worker 1's comes first whatever the order of reading within files.
TEST(Informe, TiesKeepFileOrderWorkerOneFirst) {
    // No scan is run here and the filter is off, so the report needs no verdict files and reads
    // just the two result files below.
    Corrida run({"pairs", 1, 0, 0, "1", 2, 0});
    // Records are numbered on through the files: this line is record 1, and the two of the next
    // file are 2 and 3. The empty line at its end must not count, which is why three rows are
    // expected.
    ap::EscribirFichero(run.dir / "salida/Resultados/Res_1.txt", "3 1 5 2\n");
    ap::EscribirFichero(run.dir / "salida/Resultados/Res_2.txt", "1 2 4 1\n3 1 5 2\n\n");
    const auto e = run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const Informe inf = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(inf.filas.size(), 3u);
    std::vector<std::string> registros;
    // There is no variables file, so the id is the plain variable number, and "3" picks out the
    // two tied rows.
    for (const auto& f : inf.filas)
        if (f.at("id_1") == "3") registros.push_back(f.at("record"));
    // An ASSERT, because the two elements are read by index right after it.
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[0], "1");
    EXPECT_EQ(registros[1], "3");
}

// ---- the chi-square ratio and epistatic-model scans -------------------------

// IntermediosHohOtt lines: "j k s" -> {xF, xC, ratio}.
std::map<std::string, std::vector<std::string>> IntermediosHohOtt(const std::string& salida, int trabajadores) {
    // The files also hold lines that are no records, so a line is taken only with at least five
    // words and a second one that opens with "(G".
    std::map<std::string, std::vector<std::string>> r;
    for (const auto& l : LineasTrabajadores(salida, "ResultadosHohOtt/IntermediosHohOtt_", trabajadores)) {
        const auto w = Palabras(l);
        if (w.size() < 5 || w[1].rfind("(G", 0) != 0) continue;
        const auto par = Partir(w[0], '_');
        // The pair is joined by an underscore in the first word. Cutting two characters in front
        // and one behind turns "(G2)" into the study number "2".
        r[par[0] + " " + par[1] + " " + w[1].substr(2, w[1].size() - 3)] = {w[2], w[3], w[4]};
    }
    return r;
}

TEST(Informe, ChiSquareRatioRowsCarryTheScansFigures) {
    Corrida run({"ratio", 1, 3, 0, "1.2", 2, 0});
    run.Escanear();
    ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
    const auto e = run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const auto resultados = LineasTrabajadores(run.dir / "salida", "ResultadosHohOtt/HohOtt_", 2);
    ASSERT_FALSE(resultados.empty());
    const auto im = IntermediosHohOtt(run.dir / "salida", 2);
    const Informe inf = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(inf.filas.size(), resultados.size());
    double antes = INFINITY;
    for (const auto& f : inf.filas) {
        // The result line of this scan is only the pair of numbers, with no groups, so two ids are
        // enough to rebuild it; it has to occur exactly once.
        const std::string par = std::to_string(std::stoi(f.at("id_1").substr(2)) - 100) + " " +
                                std::to_string(std::stoi(f.at("id_2").substr(2)) - 100);
        EXPECT_EQ(std::count(resultados.begin(), resultados.end(), par), 1) << par;
        double minimo = INFINITY;
        for (int s = 1; s <= kS; ++s) {
            const std::string n = std::to_string(s);
            const auto& x = im.at(par + " " + n);
            EXPECT_EQ(f.at("chi2_cases_" + n), x[0]);
            EXPECT_EQ(f.at("chi2_controls_" + n), x[1]);
            EXPECT_EQ(f.at("ratio_" + n), x[2]);
            // The ratios are ranked like Z2 elsewhere, by the least of the studies.
            minimo = std::min(minimo, Numero(x[2]));
        }
        EXPECT_EQ(Numero(f.at("min_ratio")), minimo);
        // Equal minima may follow each other; only a rise is an error.
        EXPECT_LE(minimo, antes);
        antes = minimo;
    }
    ComprobarImagen(run.dir / "report.svg", "chi-square ratio");
}

// ResModelsIntermedios records: "j k model s" -> the eight figures.
std::map<std::string, std::vector<std::string>> IntermediosModelos(const std::string& salida, int trabajadores) {
    // The file is read in order with the current pair as state: a line of two words names the
    // pair, and the ten-word lines after it belong to that pair until the next one. Taken out of
    // order, records would land under the wrong key.
    std::map<std::string, std::vector<std::string>> r;
    std::string par;
    for (const auto& l : LineasTrabajadores(salida, "ResultadosIntermedios/ResModelsIntermedios_", trabajadores)) {
        const auto w = Palabras(l);
        // An indented line of two words is not a pair, hence the test for the tab.
        if (w.size() == 2 && l[0] != '\t') par = w[0] + " " + w[1];
        if (w.size() == 10 && w[1].rfind("(G", 0) == 0)
            r[par + " " + w[0] + " " + w[1].substr(2, w[1].size() - 3)] = {w.begin() + 2, w.end()};
    }
    return r;
}

// Three models are scanned over the pairs. A row is tied to its record by pair, model and study,
// and to its filter verdict by the full result line.
TEST(Informe, EpistaticModelRowsCarryTheIntermediateRecordsAndTheFilter) {
    Corrida run({"models", 1, 4, 0, "1.0", 2, 1});
    // The scan works from this list, so it has to be in the directory first. Each line is one
    // model of nine cells, 1 marking a cell of risk.
    ap::EscribirFichero(run.dir / "ModelosEpistatico.ini", "000011011\n111000000\n100010001\n");
    run.Escanear();
    ap::EscribirFichero(run.dir / "variables.tsv", TextoVariables());
    const auto e = run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::string salida = run.dir / "salida";
    const auto resultados = LineasTrabajadores(salida, "Resultados/ResModels_", 2);
    ASSERT_FALSE(resultados.empty());
    const auto ok = LineasTrabajadores(salida, "FiltroOK/OKModelsVarFiltroOK_", 2);
    const auto im = IntermediosModelos(salida, 2);
    const Informe inf = LeerInforme(run.dir / "report.tsv");
    ASSERT_EQ(inf.filas.size(), resultados.size());
    // The order of these names is the order of the eight figures in an intermediate record, since
    // the loop below pairs them by index.
    const char* const nombres[] = {"cases_outside_",
                                   "cases_inside_",
                                   "controls_outside_",
                                   "controls_inside_",
                                   "cases_missing_",
                                   "controls_missing_",
                                   "OR_",
                                   "chi2_"};
    for (const auto& f : inf.filas) {
        const int j = std::stoi(f.at("id_1").substr(2)) - 100, k = std::stoi(f.at("id_2").substr(2)) - 100;
        const std::string modelo = f.at("model");
        // The space and the tab before the model are part of the line as the scan writes it, and
        // whole lines are counted, so both must be here.
        const std::string linea = std::to_string(j) + " " + std::to_string(k) + " \t" + modelo;
        EXPECT_EQ(std::count(resultados.begin(), resultados.end(), linea), 1) << linea;
        for (int s = 1; s <= kS; ++s) {
            const auto& x = im.at(std::to_string(j) + " " + std::to_string(k) + " " + modelo + " " + std::to_string(s));
            for (int i = 0; i < 8; ++i) EXPECT_EQ(f.at(nombres[i] + std::to_string(s)), x[static_cast<std::size_t>(i)]);
        }
        // The risk cells named by the pair's genotypes.
        std::string celdas;
        // The nine cells run with the second variable fastest: cell 5 is group 5 / 3 + 1 = 2 of
        // the first and 5 % 3 + 1 = 3 of the second. Model 000011011 therefore names four cells,
        // groups 2 and 3 of each variable.
        for (int m = 0; m < 9; ++m)
            if (modelo[static_cast<std::size_t>(m)] == '1')
                celdas += (celdas.empty() ? "" : ",") + Genotipo(j, m / 3 + 1) + ":" + Genotipo(k, m % 3 + 1);
        EXPECT_EQ(f.at("risk_genotypes"), celdas);
        // Only the confirmed list is read here, so a line missing from it is expected as rejected.
        EXPECT_EQ(f.at("filter"), std::count(ok.begin(), ok.end(), linea) ? "confirmed" : "rejected");
    }
    ComprobarImagen(run.dir / "report.svg", "epistatic-model scan");
}

// ---- the shipped example, imported ------------------------------------------

// The example PLINK set through import, scan and report: the planted pair
// heads the table by name and genotype, the heading gives each study's own
// size (the smaller study's files are padded), and the picture names it.
TEST(Informe, TheExampleSetThroughImportScanAndReportNamesThePlantedPair) {
    // The path a user takes, with each command working on what the one before left: the import
    // writes the run directory, the scan runs in it, and the report reads both.
    ap::DirectorioTemporal dir;
    const std::string ejemplo = std::string(TRVX_EJEMPLOS) + "/plink/";
    const auto i = ap::EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", ejemplo + "ejemplo", "--within",
                                                    ejemplo + "estratos.txt", "--workers", "2", "--out", "run"});
    ASSERT_EQ(i.estado, 0) << i.errorEstandar;
    ASSERT_EQ(ap::EjecutarTrvx(dir / "run").estado, 0);
    const auto e = ap::EjecutarTrvxCon(dir / "run", {"report"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;

    const Informe inf = LeerInforme(dir / "run/report.tsv");
    // The example yields a single result, so row 0 below is the whole table.
    ASSERT_EQ(inf.filas.size(), 1u);
    const auto& f = inf.filas[0];
    EXPECT_EQ(f.at("id_1") + " " + f.at("genotype_1") + " " + f.at("id_2") + " " + f.at("genotype_2"),
              "rs1007 BB rs1023 AA");
    // Sizes study by study, counted from the import's list of individuals.
    std::map<std::string, std::vector<int>> tamanos = {{"F", {0, 0}}, {"C", {0, 0}}};
    // The first line holds the column names, so the count starts at the second.
    const auto individuos = Lineas(ap::LeerFichero(dir / "run/individuals.tsv"));
    for (std::size_t n = 1; n < individuos.size(); ++n) {
        const auto campos = Partir(individuos[n], '\t');
        // The first field is the study, counted from 1, and the second tells cases from controls.
        // A letter or a study outside the table makes at() throw, which fails the test instead of
        // counting wrongly.
        ++tamanos.at(campos.at(1)).at(std::stoul(campos.at(0)) - 1);
    }
    // With studies of one size, a heading that gave the padded size for both would pass unnoticed.
    ASSERT_NE(tamanos["F"][0], tamanos["F"][1]) << "the example's strata differ in size";
    const std::string esperado = "2 studies; cases " + std::to_string(tamanos["F"][0]) + ", " +
                                 std::to_string(tamanos["F"][1]) + "; controls " + std::to_string(tamanos["C"][0]) +
                                 ", " + std::to_string(tamanos["C"][1]) + ";";
    // Only the beginning of the third '#' line is fixed; whatever follows the sizes is free.
    EXPECT_EQ(inf.comentarios.at(2).rfind(esperado, 0), 0u) << inf.comentarios.at(2);
    ComprobarImagen(dir / "run/report.svg", "rs1007 BB \xC3\x97 rs1023 AA");
    EXPECT_NE(ap::LeerFichero(dir / "run/report.svg").find("position in kb"), std::string::npos);
}

// ---- usage and failures ------------------------------------------------------

TEST(Informe, HelpPrintsTheUsage) {
    // An empty directory: the help has to come without a run to report on.
    ap::DirectorioTemporal dir;
    const auto e = ap::EjecutarTrvxCon(dir.Ruta(), {"report", "--help"});
    EXPECT_EQ(e.estado, 0);
    EXPECT_EQ(e.salidaEstandar.rfind("usage: trvx report [DIR] [--top N]\n", 0), 0u) << e.salidaEstandar;
}

// One way to make the report fail. The status is 2 when the command line is refused and 1 when the
// options can be read but the run cannot be reported as asked.
struct Fallo {
    const char* nombre;
    std::vector<std::string> args;  // after "report" and the run directory
    int estado;
    const char* dice;  // on standard error
    // Alters the run before the report, or is null when the arguments alone are at fault. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*preparar)(Corrida&);
};

const Fallo kFallos[] = {
    {"unknown option", {"--best", "3"}, 2, "unknown option \"--best\"", nullptr},
    {"top of zero rows", {"--top", "0"}, 2, "--top", nullptr},
    {"top that is not a number", {"--top", "many"}, 2, "--top takes a whole number", nullptr},
    {"two directories", {"otro"}, 2, "unexpected argument", nullptr},
    {"no parameters file",
     {},
     1,
     "DatosEntrada.txt",
     [](Corrida& r) { std::remove((r.dir / "DatosEntrada.txt").c_str()); }},
    {"a post-hoc run",
     {},
     1,
     "post-hoc",
     [](Corrida& r) {
         // Changing the parameters in memory does not reach the directory, so the parameters file
         // is written again with them.
         r.p.origen = 2;
         ap::EscribirFichero(r.dir / "DatosEntrada.txt", ap::TextoDatosEntrada(r.p));
     }},
    {"a result naming no variable",
     {},
     1,
     "Res_2.txt line 2",
     [](Corrida& r) { ap::EscribirFichero(r.dir / "salida/Resultados/Res_2.txt", "1 1 2 2\n3 1 99 2\n"); }},
    {"a result with a group that is no genotype",
     {},
     1,
     "genotype group",
     [](Corrida& r) { ap::EscribirFichero(r.dir / "salida/Resultados/Res_1.txt", "1 1 2 4\n"); }},
    {"a missing worker file",
     {},
     1,
     "Res_2.txt",
     [](Corrida& r) { std::remove((r.dir / "salida/Resultados/Res_2.txt").c_str()); }},
    {"a result without a filter verdict",
     {},
     1,
     "FiltroOK",
     [](Corrida& r) {
         // With the filter switched on and the files of both verdicts empty, the one result is
         // neither confirmed nor rejected.
         r.p.filtro = 1;
         ap::EscribirFichero(r.dir / "DatosEntrada.txt", ap::TextoDatosEntrada(r.p));
         for (const char* d : {"FiltroOK/OKVarFiltroOK_", "FiltroError/VarFiltroError_"})
             for (int w = 1; w <= 2; ++w) ap::EscribirFichero(r.dir / "salida/" + d + std::to_string(w) + ".txt", "");
         ap::EscribirFichero(r.dir / "salida/Resultados/Res_1.txt", "1 1 2 2\n");
     }},
    {"a malformed variables file",
     {},
     1,
     "variables.tsv line 3",
     [](Corrida& r) {
         ap::EscribirFichero(r.dir / "variables.tsv",
                             "variable\tid\tchr\tpos\tallele1\tallele2\n1\trs1\t1\t5\tA\tG\n1\trs2\t1\t6\tA\tG\n");
     }},
    {"a variables file without positions",
     {},
     1,
     "no column \"pos\"",
     [](Corrida& r) { ap::EscribirFichero(r.dir / "variables.tsv", "variable\tid\tchr\tallele1\tallele2\n"); }},
    {"a gap below 0", {"--gap", "-1"}, 2, "--gap takes a distance in kb of at least 0", nullptr},
    {"a gap that is not a number", {"--gap", "far"}, 2, "--gap takes a number", nullptr},
    {"a direction other than same", {"--direction", "opposite"}, 2, "--direction takes \"same\"", nullptr},
    {"a gap without positions", {"--gap", "10"}, 1, "--gap needs the positions of the variables", nullptr},
    {"a direction for rows without one",
     {"--direction", "same"},
     1,
     "chi-square ratio scan, pairs have no effect direction",
     [](Corrida& r) {
         // Makes the run a chi-square ratio scan, whose rows have no direction that the option
         // could select by.
         r.p.tipoProceso = 3;
         ap::EscribirFichero(r.dir / "DatosEntrada.txt", ap::TextoDatosEntrada(r.p));
     }},
};

TEST(Informe, FailuresEndWithTheirStatusAndLeaveNoReport) {
    for (const Fallo& f : kFallos) {
        SCOPED_TRACE(f.nombre);
        // A pair run with two workers and no filter. Its empty result files would be reported
        // without error, so the failure comes from what the case changes.
        Corrida run({"pairs", 1, 0, 0, "3", 2, 0});
        ap::EscribirFichero(run.dir / "salida/Resultados/Res_1.txt", "");
        ap::EscribirFichero(run.dir / "salida/Resultados/Res_2.txt", "");
        // Comes after the empty files are written, because several cases overwrite or remove one
        // of them.
        if (f.preparar) f.preparar(run);
        const auto e = run.Informar(f.args);
        EXPECT_EQ(e.estado, f.estado) << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(f.dice), std::string::npos) << e.errorEstandar;
        // A failed report may leave none of its outputs, nor a temporary file, so that a
        // half-written table is not taken for a result.
        EXPECT_FALSE(ap::Existe(run.dir / "report.tsv"));
        EXPECT_FALSE(ap::Existe(run.dir / "report.svg"));
        EXPECT_FALSE(ap::Existe(run.dir / "report.html"));
        EXPECT_FALSE(ap::Existe(run.dir / "report-variants.tsv"));
        EXPECT_FALSE(ap::Existe(run.dir / "report.tsv.tmp"));
    }
}

}  // namespace
