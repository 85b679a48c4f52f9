// Parts of the report: ranking with a limit, the variable descriptions and
// their genotype labels, the genome axis, the picture's text escaping and
// ticks, and files that appear only when complete.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ModeloImportar.h"
#include "control/ErrorFatal.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/CorridaInforme.h"
#include "informe/corrida/LectorResultados.h"
#include "informe/corrida/TamanosEstudios.h"
#include "informe/escritura/EjeGenoma.h"
#include "informe/escritura/GraficoSVG.h"
#include "informe/escritura/MapaGenoma.h"
#include "salida/FicheroProvisional.h"

namespace {

namespace ap = trvx::apoyo;
using namespace trvx;

// Draws each key from seven values: 0, 1.5, 3, 4.5 and 6 for c from 0 to 4, infinity for 5 and NaN
// for 6. With 500 rows that makes about 70 rows per value, so the tie rule is exercised
// everywhere.
std::vector<FilaInforme> FilasAleatorias(std::mt19937_64& azar, int n) {
    std::uniform_int_distribution<int> clave(0, 6);
    std::vector<FilaInforme> filas;
    for (int i = 0; i < n; ++i) {
        FilaInforme f;
        const int c = clave(azar);
        f.clave = c == 6 ? NAN : c == 5 ? INFINITY : c * 1.5;  // many ties, NaN and infinity
        // The reading position is unique per row, so it settles ties and also identifies the row
        // in later comparisons.
        f.orden = static_cast<std::uint64_t>(i);
        filas.push_back(f);
    }
    return filas;
}

// The ranking without a limit is first checked neighbour by neighbour against the order rules. It
// then serves as the reference that every limited ranking must match from the top.
TEST(Clasificacion, StrongestFirstTiesInReadingOrderNanLastAndALimitKeepsThePrefix) {
    std::mt19937_64 azar(5);
    const auto filas = FilasAleatorias(azar, 500);
    Clasificacion todas(std::nullopt);
    for (const auto& f : filas) todas.Anadir(f);
    const auto orden = todas.Ordenadas();
    ASSERT_EQ(orden.size(), filas.size());
    for (std::size_t i = 1; i < orden.size(); ++i) {
        const auto& a = orden[i - 1];
        const auto& b = orden[i];
        // NaN needs its own branch because each ordered comparison with it is false. Once one NaN
        // key appears only NaN keys may follow. The step from a number to NaN is legal and matches
        // neither branch.
        if (std::isnan(a.clave)) {
            ASSERT_TRUE(std::isnan(b.clave)) << i;
            EXPECT_LT(a.orden, b.orden);
        } else if (!std::isnan(b.clave)) {
            // Infinity needs no special case: it is greater than or equal to itself, and two
            // infinite keys count as a tie below.
            EXPECT_GE(a.clave, b.clave) << i;
            if (a.clave == b.clave) {
                EXPECT_LT(a.orden, b.orden) << i;
            }
        }
    }
    // The limits cover one row, a few, one less than the 500 rows, exactly 500, and more than
    // there are. For 900 the expected size is min(900, 500) = 500.
    for (std::uint64_t limite : {1u, 2u, 37u, 499u, 500u, 900u}) {
        Clasificacion top(limite);
        for (const auto& f : filas) top.Anadir(f);
        // The count of rows seen includes those the limit drops: with limit 1 it is still 500.
        EXPECT_EQ(top.Vistas(), filas.size());
        const auto r = top.Ordenadas();
        ASSERT_EQ(r.size(), std::min<std::size_t>(limite, filas.size())) << limite;
        // Rows are compared by reading position, since keys would not do: tied rows share one, and
        // NaN is unequal to itself.
        for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].orden, orden[i].orden) << limite << " " << i;
    }
}

// The labels expected for genotypes 1, 2 and 3 stand at indices 0, 1 and 2, hence the g - 1 in the
// check below.
struct CasoGenotipo {
    std::string alelo1, alelo2;
    const char* esperado[3];
};

TEST(CatalogoVariables, GenotypeLabelsIdsAndPositions) {
    // Two single-letter alleles are joined without a separator. As soon as one allele is longer,
    // all three labels take a slash, even the one made of the short allele alone: "A/A" beside
    // "AT", "C/C" beside "<DEL>".
    const CasoGenotipo casos[] = {
        {"A", "G", {"AA", "AG", "GG"}},
        {"AT", "A", {"AT/AT", "AT/A", "A/A"}},
        {"C", "<DEL>", {"C/C", "C/<DEL>", "<DEL>/<DEL>"}},
    };
    ap::DirectorioTemporal dir;
    // Columns in another order, an extra one, line ends of other systems,
    // and variable 4 not described.
    std::string texto = "pos\tallele2\tid\tnote\tvariable\tchr\tallele1\r\n";
    // Row 1 becomes "100, G, rs1, x, 1, chr7, A" in header order. A reader that went by column
    // place instead of column name would take the position for the variable number.
    for (std::size_t i = 0; i < 3; ++i)
        texto += std::to_string(100 * (i + 1)) + "\t" + casos[i].alelo2 + "\trs" + std::to_string(i + 1) + "\tx\t" +
                 std::to_string(i + 1) + "\tchr7\t" + casos[i].alelo1 + "\r\n";
    ap::EscribirFichero(dir / "variables.tsv", texto);
    // The second argument is the number of variables of the run. The file describes three of the
    // four, which is accepted.
    const CatalogoVariables cat(dir / "variables.tsv", 4);
    EXPECT_TRUE(cat.ConNombres());
    for (std::size_t i = 0; i < 3; ++i) {
        const auto v = static_cast<std::int32_t>(i + 1);
        EXPECT_EQ(cat.Id(v), "rs" + std::to_string(v));
        EXPECT_EQ(cat.Cromosoma(v), "chr7");
        EXPECT_EQ(cat.Posicion(v), 100 * v);
        for (int g = 1; g <= 3; ++g) EXPECT_EQ(cat.Genotipo(v, g), casos[i].esperado[g - 1]);
    }
    // A variable without a row falls back to numbers: its own number as the id, the genotype's
    // digit as the label, and -1 for "no position".
    EXPECT_EQ(cat.Id(4), "4");
    EXPECT_EQ(cat.Genotipo(4, 2), "2");
    EXPECT_EQ(cat.Posicion(4), -1);

    // A catalogue built without a file answers in the same numeric way for whatever variable is
    // asked, and ConNombres tells the two kinds apart.
    const CatalogoVariables sin;
    EXPECT_FALSE(sin.ConNombres());
    EXPECT_EQ(sin.Id(17), "17");
    EXPECT_EQ(sin.Genotipo(17, 3), "3");
}

TEST(CatalogoVariables, MalformedRowsNameTheirLine) {
    const std::string cabecera = "variable\tid\tchr\tpos\tallele1\tallele2\n";
    const std::pair<std::string, const char*> casos[] = {
        {cabecera + "1\trs1\t1\t10\n", "line 2: has 4 fields"},
        {cabecera + "1\trs1\t1\t10\tA\tG\n5\trs5\t1\t10\tA\tG\n", "line 3: variable \"5\""},
        {cabecera + "x\trs1\t1\t10\tA\tG\n", "line 2: variable \"x\""},
        {cabecera + "1\trs1\t1\tlejos\tA\tG\n", "line 2: position \"lejos\""},
        {"variable\tid\tchr\tpos\tallele1\n", "line 1: no column \"allele2\""},
        {"", "is empty"},
    };
    for (const auto& [texto, dice] : casos) {
        ap::DirectorioTemporal dir;
        ap::EscribirFichero(dir / "variables.tsv", texto);
        try {
            // The constructor reads and checks the file, so building a temporary is the whole
            // test. Reaching the next line means that the bad text was accepted.
            CatalogoVariables(dir / "variables.tsv", 4);
            ADD_FAILURE() << "accepted: " << texto;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(dice), std::string::npos) << e.detalle();
        }
    }
}

TEST(MapaGenoma, ChromosomesInNaturalOrderLaidEndToEnd) {
    ap::DirectorioTemporal dir;
    ap::EscribirFichero(dir / "v.tsv",
                        "variable\tid\tchr\tpos\tallele1\tallele2\n"
                        "1\ta\tX\t50\tA\tG\n2\tb\t10\t200\tA\tG\n3\tc\tchr2\t30\tA\tG\n"
                        "4\td\t2\t70\tA\tG\n5\te\tMT\t9\tA\tG\n6\tf\t1\t100\tA\tG\n7\tg\tscaffold9\t5\tA\tG\n");
    // A chromosome is as long as the largest position among its variables. "chr2" at 30 and "2" at
    // 70 together give one chromosome of length 70.
    const CatalogoVariables cat(dir / "v.tsv", 7);
    const MapaGenoma mapa(cat, 7);
    ASSERT_TRUE(mapa.ConPosiciones());
    std::vector<std::string> nombres;
    for (const auto& c : mapa.Cromosomas()) nombres.push_back(c.nombre);
    // Numbers sort by value, so 2 comes before 10, followed by X, MT and then other names. The
    // merged chromosome shows the spelling of its first variable, "chr2".
    EXPECT_EQ(nombres, (std::vector<std::string>{"1", "chr2", "10", "X", "MT", "scaffold9"}));
    EXPECT_EQ(mapa.Coordenada(6), 100);       // chromosome 1 starts the axis
    EXPECT_EQ(mapa.Coordenada(3), 100 + 30);  // "chr2" and "2" are one chromosome
    EXPECT_EQ(mapa.Coordenada(4), 100 + 70);
    // Chromosome 10 starts after chromosomes 1 and 2, at 100 + 70 = 170, so its position 200 falls
    // at 370.
    EXPECT_EQ(mapa.Coordenada(2), 100 + 70 + 200);
    EXPECT_EQ(mapa.IndiceCromosoma(3), mapa.IndiceCromosoma(4));
    // The axis length is the sum of the six chromosome lengths, 434 here.
    EXPECT_EQ(mapa.Longitud(), 100 + 70 + 200 + 50 + 9 + 5);

    // Without positions the axis is the variable number itself, so variable 17 lies at 17.
    const CatalogoVariables sin;
    const MapaGenoma numeros(sin, 40);
    EXPECT_FALSE(numeros.ConPosiciones());
    EXPECT_EQ(numeros.Coordenada(17), 17);
}

TEST(TamanosEstudios, IndividualsOfEachStudyAndGroupAreCounted) {
    ParametrosEntrada p;
    // Three studies, each with room for at most 3 F, 2 C and 1 CF individuals. These figures bound
    // the counts read from the file, and the last malformed case below goes past one of them.
    p.intNumEstudios = 3;
    p.lngNumIndividuosF = 3;
    p.lngNumIndividuosC = 2;
    p.lngNumIndividuosCF = 1;
    ap::DirectorioTemporal dir;
    // The text mixes line ends and holds a blank line, which must neither count nor fail. Study 2
    // has no rows and must come out as 0 in each group, not be left out, because the vectors are
    // indexed by study.
    ap::EscribirFichero(dir / "individuals.tsv",
                        "study\tgroup\tposition\tFID\tIID\n1\tF\t1\ta\ta\n1\tF\t2\tb\tb\n1\tC\t1\tc\tc\r\n"
                        "3\tF\t1\td\td\n3\tCF\t1\te\te\n\n3\tC\t1\tf\tf\n3\tC\t2\tg\tg\n");
    const TamanosEstudios t = LeerTamanosEstudios(dir / "individuals.tsv", p);
    EXPECT_EQ(t.casos, (std::vector<std::int64_t>{2, 0, 1}));
    EXPECT_EQ(t.controles, (std::vector<std::int64_t>{1, 0, 2}));
    EXPECT_EQ(t.filtro, (std::vector<std::int64_t>{0, 0, 1}));
    // Without individuals.tsv the sizes come from the parameters, the same figure for every study:
    // 3 F individuals for each of the three.
    EXPECT_EQ(TamanosDeFicheros(p).casos, (std::vector<std::int64_t>{3, 3, 3}));

    const std::pair<std::string, const char*> malos[] = {
        {"1\tF\n", "line 2: has 2 fields"},
        {"4\tF\t1\ta\ta\n", "line 2: study \"4\""},
        {"0\tF\t1\ta\ta\n", "line 2: study \"0\""},
        {"1\tF\t1\ta\ta\n1\tX\t1\tb\tb\n", "line 3: group \"X\""},
        {"2\tC\t1\ta\ta\n2\tC\t2\tb\tb\n2\tC\t3\tc\tc\n", "line 4: study 2 holds more C individuals"},
    };
    for (const auto& [filas, dice] : malos) {
        ap::EscribirFichero(dir / "malo.tsv", "study\tgroup\tposition\tFID\tIID\n" + filas);
        try {
            LeerTamanosEstudios(dir / "malo.tsv", p);
            ADD_FAILURE() << "accepted: " << filas;
        } catch (const ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(dice), std::string::npos) << e.detalle();
        }
    }
}

TEST(TamanosEstudios, TextGivesOneNumberTheListOrTheRange) {
    // Equal sizes collapse to one number, up to eight are listed, and nine turn into a range. The
    // last case has its least value in second place, so the range must come from the minimum and
    // maximum, not from the first and last entries.
    const std::pair<std::vector<std::int64_t>, const char*> casos[] = {
        {{64, 64, 64}, "64"},
        {{64, 52}, "64, 52"},
        {{1, 2, 3, 4, 5, 6, 7, 8}, "1, 2, 3, 4, 5, 6, 7, 8"},
        {{9, 2, 3, 4, 5, 6, 7, 8, 40}, "2 to 40"},
    };
    for (const auto& [v, texto] : casos) EXPECT_EQ(TextoPorEstudio(v), texto);
    EXPECT_TRUE(TodosIguales({5, 5}));
    EXPECT_FALSE(TodosIguales({5, 6}));
}

// Position ticks: in the unit of the longest chromosome, only within
// chromosomes wide enough, never at a chromosome's ends.
TEST(EjeGenoma, PositionTicksFallWithinWideChromosomesAwayFromTheirEnds) {
    struct Caso {
        const char* filas;  // variables.tsv rows after the header
        double pixeles;     // width of the whole axis
        const char* unidad;
        std::vector<double> lugares;
        std::vector<std::string> textos;
    };
    // The first case leaves out 300 because it is the chromosome's end, and the ticks of
    // chromosome 2 lie 300000 further along while their labels start again from 100. In the second
    // the scale is 1020 / 255 = 4 pixels per Mb: 1000 pixels for chromosome 1 and 20 for
    // chromosome 2.
    const Caso casos[] = {
        // Two chromosomes of 300 kb, 340 pixels each: 100 and 200 kb in both.
        {"1\ta\t1\t300000\tA\tG\n2\tb\t2\t300000\tA\tG\n", 680, "kb",
         {100000, 200000, 400000, 500000}, {"100", "200", "100", "200"}},
        // A chromosome of 250 Mb beside one too narrow for ticks.
        {"1\ta\t1\t250000000\tA\tG\n2\tb\t2\t5000000\tA\tG\n", 1020, "Mb",
         {50e6, 100e6, 150e6, 200e6}, {"50", "100", "150", "200"}},
        // Too narrow everywhere: names only.
        {"1\ta\t1\t900\tA\tG\n2\tb\t2\t900\tA\tG\n", 200, "bp", {}, {}},
    };
    for (const Caso& c : casos) {
        ap::DirectorioTemporal dir;
        ap::EscribirFichero(dir / "v.tsv", std::string("variable\tid\tchr\tpos\tallele1\tallele2\n") + c.filas);
        const CatalogoVariables cat(dir / "v.tsv", 2);
        const MapaGenoma mapa(cat, 2);
        std::vector<double> lugares;
        std::vector<std::string> textos;
        // The scale is in pixels per base over the whole axis. The callback receives the place as
        // a genome coordinate, not as a pixel, together with its label.
        const bool alguna = MarcasPosicion(mapa, c.pixeles / mapa.Longitud(), [&](double l, const std::string& t) {
            lugares.push_back(l);
            textos.push_back(t);
        });
        EXPECT_STREQ(UnidadDe(mapa).nombre, c.unidad) << c.filas;
        // The result tells whether any tick was placed. The caller passes it on to the title,
        // which names the unit only when there are ticks to read in it.
        EXPECT_EQ(alguna, !c.lugares.empty()) << c.filas;
        EXPECT_EQ(textos, c.textos) << c.filas;
        ASSERT_EQ(lugares.size(), c.lugares.size()) << c.filas;
        for (std::size_t i = 0; i < lugares.size(); ++i) EXPECT_NEAR(lugares[i], c.lugares[i], 1e-6) << c.filas;
        EXPECT_EQ(TituloGenoma(mapa, alguna),
                  alguna ? "chromosome, position in " + std::string(c.unidad) : "chromosome and position");
    }
    const CatalogoVariables sin;
    const MapaGenoma numeros(sin, 40);
    // The callback fails the test if it is called at all: an axis of variable numbers has no
    // position ticks.
    EXPECT_FALSE(MarcasPosicion(numeros, 10, [](double, const std::string&) { ADD_FAILURE(); }));
    EXPECT_EQ(TituloGenoma(numeros, false), "variable number");
}

TEST(GraficoSVG, TextIsEscapedAndTicksAreRound) {
    // The five XML special characters become entities, the control byte 0x01 is dropped, and a
    // valid two-byte UTF-8 character passes unchanged.
    EXPECT_EQ(EscaparXML("a<b & \"c\" > 'd'\x01\xC3\x97"), "a&lt;b &amp; &quot;c&quot; &gt; &apos;d&apos;\xC3\x97");
    // Bytes of another encoding, a cut sequence, an overlong form, a surrogate.
    EXPECT_EQ(EscaparXML("Jos\xE9 rs\xE2\x89"), "Jos? rs??");
    // Invalid bytes are replaced one by one: two from the overlong form and three from the
    // surrogate make five question marks. The valid four-byte character after them is kept, so
    // decoding recovers at once.
    EXPECT_EQ(EscaparXML("\xC0\xAF\xED\xA0\x80\xF0\x9F\xA7\xAC"), "?????\xF0\x9F\xA7\xAC");
    EXPECT_EQ(MarcasEje(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    // Ticks are multiples of the step inside the range: with step 5, 5 lies below 6 and 25 above
    // 21.3. The third argument is not an exact count, as 5 gives six ticks above and three here.
    EXPECT_EQ(MarcasEje(6, 21.3, 5), (std::vector<double>{10, 15, 20}));
    EXPECT_TRUE(MarcasEje(3, 3, 5).empty());
    EXPECT_EQ(ColorEscala(0), "#440154");
    EXPECT_EQ(ColorEscala(1), "#fde725");
    // NaN has no place on the scale and takes the colour of its low end.
    EXPECT_EQ(ColorEscala(NAN), ColorEscala(0));
}

// Each result is paired with the filter file that holds it at its place:
// the two filter files of a worker split its results in their order.
// What an epistatic-model scan tested, as the report tells it: every pair
// against the models of line 20. A negative line 20 (also what a number
// beyond 64 bits reads as) makes the scan evaluate no model, so no test.
TEST(CorridaInforme, ModelScanCountsTheModelsTheScanEvaluates) {
    struct Caso {
        const char* linea20;
        const char* descripcion;
        double pruebas;
    };
    // The run has 45 pairs, so 4 models make 45 * 4 = 180 tests. The other three lines must all
    // give 0 models, never a negative or huge product.
    const Caso casos[] = {
        {"4", "epistatic-model scan, pairs, 4 models", 45 * 4},
        {"0", "epistatic-model scan, pairs, 0 models", 0},
        {"-3", "epistatic-model scan, pairs, 0 models", 0},
        {"100888888888888888888888888", "epistatic-model scan, pairs, 0 models", 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.linea20);
        ap::DirectorioTemporal dir;
        ap::Parametros p;
        p.tipoProceso = 4;
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
        ap::CambiarLinea(dir / "DatosEntrada.txt", 20, k.linea20);
        const CorridaInforme c = CargarCorridaInforme(dir.Ruta());
        EXPECT_EQ(DescribirAnalisis(c), k.descripcion);
        const PruebasRealizadas pr = ContarPruebas(c, 0);
        // Pairs are counted apart from tests: they stay 45 even when no model is evaluated.
        EXPECT_EQ(pr.combinaciones, 45);
        EXPECT_EQ(pr.pruebas, k.pruebas);
    }
}

TEST(LectorResultados, PairsEachResultWithItsVerdictWorkerOneFirst) {
    ap::DirectorioTemporal dir;
    ap::Parametros p;
    p.orden = 1;
    p.filtro = 1;
    p.numProcesos = 2;
    p.rutaEntrada = "entrada";
    p.rutaSalida = "salida";
    ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    ap::CrearSubdirectoriosSalida(dir / "salida");
    auto escribir = [&](const std::string& sub, const std::string& texto) {
        ap::EscribirFichero(dir / ("salida/" + sub), texto);
    };
    escribir("Resultados/Res_1.txt", "1 1 2 2\n1 1 2 3\n4 2 5 1\n1 1 2 2\n");
    escribir("FiltroOK/OKVarFiltroOK_1.txt", "1 1 2 2\n4 2 5 1\n1 1 2 2\n");
    escribir("FiltroError/VarFiltroError_1.txt", "1 1 2 3\n");
    // Worker 2 starts with a blank line and ends its lines with a carriage return. The blank is
    // skipped but still counted, and the return is not part of the text.
    escribir("Resultados/Res_2.txt", "\n6 3 7 3\r\n");
    escribir("FiltroOK/OKVarFiltroOK_2.txt", "");
    escribir("FiltroError/VarFiltroError_2.txt", "6 3 7 3\r\n");
    const CorridaInforme c = CargarCorridaInforme(dir.Ruta());
    LectorResultados lector(c);
    struct Visto {
        std::string texto;
        Veredicto v;
        int trabajador;
        std::int64_t numero;
        bool operator==(const Visto&) const = default;
    };
    std::vector<Visto> vistos;
    LineaResultado r;
    while (lector.Siguiente(r)) vistos.push_back({std::string(r.texto), r.veredicto, r.trabajador, r.numero});
    const std::vector<Visto> esperados = {{"1 1 2 2", Veredicto::kConfirmado, 1, 1},
                                          {"1 1 2 3", Veredicto::kRechazado, 1, 2},
                                          {"4 2 5 1", Veredicto::kConfirmado, 1, 3},
                                          {"1 1 2 2", Veredicto::kConfirmado, 1, 4},
                                          {"6 3 7 3", Veredicto::kRechazado, 2, 2}};
    EXPECT_TRUE(vistos == esperados);

    // A result that its worker's filter files do not hold next is an error.
    escribir("FiltroError/VarFiltroError_1.txt", "");
    // A new reader opens the files again and so sees the emptied one. Result 1 still matches the
    // confirmed file. Result 2 is then in neither file, because the next confirmed line is "4 2 5
    // 1".
    LectorResultados otro(c);
    EXPECT_TRUE(otro.Siguiente(r));
    try {
        // The loop body is empty because only the exception matters. Ending normally would mean
        // that the unmatched result was passed over.
        while (otro.Siguiente(r)) {
        }
        ADD_FAILURE() << "no error";
    } catch (const ErrorFatal& e) {
        EXPECT_NE(std::string(e.detalle()).find("Res_1.txt line 2"), std::string::npos) << e.detalle();
    }
}

TEST(FicheroProvisional, AppearsOnlyWhenConfirmed) {
    ap::DirectorioTemporal dir;
    const std::string ruta = dir / "report.tsv";
    ap::EscribirFichero(ruta, "old\n");
    {
        // The inner block sets the lifetime: the destructor at its end gives up whatever was not
        // confirmed.
        FicheroProvisional f(ruta);
        f.Salida().Texto("half");
    }  // given up: the old file stays, no temporary is left
    EXPECT_EQ(ap::LeerFichero(ruta), "old\n");
    EXPECT_FALSE(ap::Existe(ruta + ".tmp"));
    {
        FicheroProvisional f(ruta);
        f.Salida().Texto("new\n");
        // Confirming comes after the last write, and only then does the new text take the place of
        // the old file.
        f.Confirmar();
    }
    EXPECT_EQ(ap::LeerFichero(ruta), "new\n");
    EXPECT_FALSE(ap::Existe(ruta + ".tmp"));
    // A directory that does not exist is reported by the constructor, before any content has been
    // written.
    EXPECT_THROW(FicheroProvisional(dir / "no/such/dir/report.svg"), ErrorFatal);
}

}  // namespace
