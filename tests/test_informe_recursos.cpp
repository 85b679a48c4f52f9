// `trvx report` against run directories whose files are not what they should
// be: a directory, a named pipe, a device that never ends, a file without
// line ends, an empty file, a link that leads nowhere; a write that fails
// half-way; counts that would size tables beyond the memory; axis ranges
// where adding a step does not move. Each is refused naming the file and the reason, and an
// earlier report.tsv and report.svg stay as they were.
//
// Runs that the old behaviour would let fill the memory or wait forever get a
// limit on their address space (but under the address sanitizer, which
// cannot run under one) and an alarm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "Limitado.h"
#include "ModeloImportar.h"
#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/ParametrosEntrada.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/corrida/CatalogoVariables.h"
#include "informe/corrida/LectorResultados.h"
#include "informe/escritura/GraficoSVG.h"

namespace ap = trvx::apoyo;

namespace {

// Runs `f` in a child under `l`: 0 when it throws ErrorFatal whose detail
// holds every one of `partes`, 1 when it throws nothing, 2 for another
// ErrorFatal, 125 for another exception.
int FalloEnHijo(const std::function<void()>& f, const std::vector<std::string>& partes, const ap::Limites& l) {
    return ap::EnHijoLimitado(
        [&] {
            try {
                f();
            } catch (const trvx::ErrorFatal& e) {
                const std::string d = e.detalle();
                for (const std::string& p : partes)
                    if (d.find(p) == std::string::npos) return 2;
                return 0;
            }
            return 1;
        },
        l);
}
constexpr const char* kSentidoFallo = "1: no error; 2: another error; 125: another exception";

constexpr const char* kInformeAnterior = "an earlier report\n";
constexpr const char* kDibujoAnterior = "an earlier picture\n";

// A finished pair scan with the noise filter, two strata and two workers,
// made by `trvx import` and `trvx`, with the report files of an earlier
// report in place.
struct CorridaTerminada {
    ap::DirectorioTemporal dir;
    CorridaTerminada() {
        std::mt19937_64 azar(3);
        const ap::Matriz m = ap::MatrizAleatoria(azar, 6, 48);
        std::vector<ap::FilaFam> fam;
        std::string within;
        for (int i = 0; i < 48; ++i) {
            fam.push_back({"f", "i" + std::to_string(i), i % 2 ? "2" : "1"});
            within += "f i" + std::to_string(i) + (i < 24 ? " A\n" : " B\n");
        }
        ap::EscribirConjuntoPlink(dir / "d", m, fam);
        ap::EscribirFichero(dir / "w.txt", within);
        const ap::Ejecucion i =
            ap::EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "d", "--within", "w.txt", "--filter-share", "0.3",
                                             "--threshold", "0.5", "--workers", "2", "--out", "run"});
        EXPECT_EQ(i.estado, 0) << i.errorEstandar;
        const ap::Ejecucion e = ap::EjecutarTrvx(dir / "run");
        EXPECT_EQ(e.estado, 0) << e.errorEstandar;
        ap::EscribirFichero(dir / "run/report.tsv", kInformeAnterior);
        ap::EscribirFichero(dir / "run/report.svg", kDibujoAnterior);
    }
    // The cases below change the run's inputs after it ran (another
    // analysis on line 15, a study file that is a pipe), which its record
    // would refuse first: without the record the report's readers meet them.
    void SinRegistro() const { std::remove((dir / "run/out/trvx-run.log").c_str()); }
    ap::Ejecucion Informe(ap::Limites l = {}) const {
        if (l.memoria == 0 && !ap::kConAsan) l.memoria = 256 * ap::kMiB;
        return ap::EjecutarTrvxLimitado(dir.Ruta(), {"report", "run"}, l);
    }
    // A report that failed: status 1, `detalle` on standard error, the
    // earlier files as they were and no temporary left.
    void ComprobarFallo(const ap::Ejecucion& e, const std::string& detalle) const {
        EXPECT_EQ(e.estado, 1) << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(detalle), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(e.errorEstandar.find("bad_alloc"), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(ap::LeerFichero(dir / "run/report.tsv"), kInformeAnterior);
        EXPECT_EQ(ap::LeerFichero(dir / "run/report.svg"), kDibujoAnterior);
        EXPECT_FALSE(ap::Existe(dir / "run/report.tsv.tmp"));
        EXPECT_FALSE(ap::Existe(dir / "run/report.svg.tmp"));
    }
};

}  // namespace

TEST(InformeRecursos, RunFilesThatAreNoReadableFiles) {
    const std::size_t resultado = trvx::kMaxLineaLista + 1, parametros = trvx::kMaxLineaParametros + 1,
                      tabla = trvx::kMaxLineaTabla + 1;
    struct Caso {
        const char* fichero;  // below the run directory
        ap::Estorbo tipo;
        std::size_t largo;  // of the file without line ends
        bool condicional;   // the parameters name a conditional analysis
        std::string detalle;
    };
    const Caso casos[] = {
        {"DatosEntrada.txt", ap::Estorbo::kDirectorio, 0, false, "cannot open run/DatosEntrada.txt: is a directory"},
        {"DatosEntrada.txt", ap::Estorbo::kTuberia, 0, false,
         "cannot open run/DatosEntrada.txt: is not a regular file"},
        {"DatosEntrada.txt", ap::Estorbo::kDispositivo, 0, false,
         "cannot open run/DatosEntrada.txt: is not a regular file"},
        {"DatosEntrada.txt", ap::Estorbo::kSinFinDeLinea, parametros, false,
         "run/DatosEntrada.txt line 1: longer than " + std::to_string(parametros - 1) + " characters"},
        {"out/Resultados/Res_1.txt", ap::Estorbo::kDirectorio, 0, false,
         "cannot open result file run/out/Resultados/Res_1.txt: is a directory"},
        {"out/Resultados/Res_2.txt", ap::Estorbo::kTuberia, 0, false,
         "cannot open result file run/out/Resultados/Res_2.txt: is not a regular file"},
        {"out/Resultados/Res_1.txt", ap::Estorbo::kDispositivo, 0, false,
         "cannot open result file run/out/Resultados/Res_1.txt: is not a regular file"},
        {"out/Resultados/Res_1.txt", ap::Estorbo::kSinFinDeLinea, resultado, false,
         "run/out/Resultados/Res_1.txt line 1: longer than " + std::to_string(resultado - 1) + " characters"},
        {"out/FiltroOK/OKVarFiltroOK_2.txt", ap::Estorbo::kTuberia, 0, false,
         "cannot open result file run/out/FiltroOK/OKVarFiltroOK_2.txt: is not a regular file"},
        {"out/FiltroError/VarFiltroError_1.txt", ap::Estorbo::kDispositivo, 0, false,
         "cannot open result file run/out/FiltroError/VarFiltroError_1.txt: is not a regular file"},
        {"out/ResCondicional.txt", ap::Estorbo::kTuberia, 0, true,
         "cannot open run/out/ResCondicional.txt: is not a regular file"},
        {"out/ResCondicional.txt", ap::Estorbo::kSinFinDeLinea, resultado, true,
         "run/out/ResCondicional.txt line 1: longer than"},
        {"variables.tsv", ap::Estorbo::kTuberia, 0, false, "cannot open run/variables.tsv: is not a regular file"},
        {"variables.tsv", ap::Estorbo::kDispositivo, 0, false, "cannot open run/variables.tsv: is not a regular file"},
        {"variables.tsv", ap::Estorbo::kEnlaceRoto, 0, false,
         "cannot open run/variables.tsv: No such file or directory"},
        {"variables.tsv", ap::Estorbo::kSinFinDeLinea, tabla, false,
         "run/variables.tsv line 1: longer than " + std::to_string(tabla - 1) + " characters"},
        {"individuals.tsv", ap::Estorbo::kTuberia, 0, false, "cannot open run/individuals.tsv: is not a regular file"},
        {"individuals.tsv", ap::Estorbo::kDispositivo, 0, false,
         "cannot open run/individuals.tsv: is not a regular file"},
        {"individuals.tsv", ap::Estorbo::kEnlaceRoto, 0, false,
         "cannot open run/individuals.tsv: No such file or directory"},
        {"individuals.tsv", ap::Estorbo::kSinFinDeLinea, tabla, false,
         "run/individuals.tsv line 1: longer than " + std::to_string(tabla - 1) + " characters"},
        {"individuals.tsv", ap::Estorbo::kSinFinDeLinea, 0, false,
         "run/individuals.tsv is empty; its first line names the columns"},
        {"in/C2.txt", ap::Estorbo::kTuberia, 0, false, "cannot open study file run/in/C2.txt: is not a regular file"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " kind " + std::to_string(static_cast<int>(c.tipo)));
        CorridaTerminada r;
        if (c.condicional) {
            // Line 15 names the conditional analysis, whose selection the
            // report counts from ResCondicional.txt.
            ap::CambiarLinea(r.dir / "run/DatosEntrada.txt", 15, "1");
        }
        ap::ColocarEstorbo(r.dir / ("run/" + std::string(c.fichero)), c.tipo, c.largo);
        r.SinRegistro();
        r.ComprobarFallo(r.Informe(), c.detalle);
    }
}

// The report counts the conditional analysis' tests from its selection:
// a list of more variables than the run (another run's) would make that
// count wrong, even negative, so it is refused at the first line too many; blank lines
// are no selection.
TEST(InformeRecursos, ASelectionOfMoreVariablesThanTheRunIsRefused) {
    struct Caso {
        const char* lista;
        std::string detalle;  // empty: the report is written
    };
    const Caso casos[] = {
        {"1\n2\n\n3\n4\n5\n6\n\n", ""},
        {"1\n2\n3\n4\n5\n6\n7\n",
         "run/out/ResCondicional.txt line 7: more selected variables than the 6 of the run"},
        {"\n1\n2\n3\n4\n5\n6\n \n6\n",
         "run/out/ResCondicional.txt line 9: more selected variables than the 6 of the run"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista);
        CorridaTerminada r;
        ap::CambiarLinea(r.dir / "run/DatosEntrada.txt", 15, "1");
        r.SinRegistro();
        ap::EscribirFichero(r.dir / "run/out/ResCondicional.txt", c.lista);
        const ap::Ejecucion e = r.Informe();
        if (c.detalle.empty())
            EXPECT_EQ(e.estado, 0) << e.errorEstandar;
        else
            r.ComprobarFallo(e, c.detalle);
    }
}

// The picture's closing fails once the table is complete: neither file
// takes its name, so the earlier pair stays whole instead of a new table
// beside an old picture.
TEST(InformeRecursos, AWriteThatFailsLeavesTheEarlierReportWhole) {
    std::uint64_t tsv = 0, svg = 0;
    {
        CorridaTerminada r;
        const ap::Ejecucion e = r.Informe();
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        tsv = ap::LeerFichero(r.dir / "run/report.tsv").size();
        svg = ap::LeerFichero(r.dir / "run/report.svg").size();
    }
    ASSERT_LT(tsv + 100, svg) << "the picture must be the larger file for this test";
    CorridaTerminada r;
    ap::Limites l;
    l.fichero = (tsv + svg) / 2;
    const ap::Ejecucion e = r.Informe(l);
    r.ComprobarFallo(e, "report.svg.tmp");
}

// Axis marks where the step is smaller than the spacing of the doubles near
// the range: adding it would not move, and the old stepping loop grew its
// list of marks until the memory ran out.
TEST(GraficoSVG, AxisMarksWhereAStepDoesNotMove) {
    struct Caso {
        double lo, hi;
        int n;
    };
    const double grande = 1e17;
    const Caso casos[] = {
        {grande, std::nextafter(grande, INFINITY), 5},
        {grande, grande + 64, 8},
        {-grande - 32, -grande, 6},
        {0, 10, 5},
    };
    auto comprobar = [](const Caso& c, const std::vector<double>& m) {
        bool bien = m.size() <= static_cast<std::size_t>(c.n) + 1;
        for (std::size_t i = 0; i < m.size(); ++i) {
            bien = bien && m[i] >= c.lo && m[i] <= c.hi;
            if (i > 0) bien = bien && m[i] > m[i - 1];
        }
        return bien;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
        ap::Limites l;
        l.memoria = ap::kConAsan ? 0 : 256 * ap::kMiB;
        l.segundos = 10;
        // In a child first: with the old loop it would not come back.
        ASSERT_EQ(ap::EnHijoLimitado([&] { return comprobar(c, trvx::MarcasEje(c.lo, c.hi, c.n)) ? 0 : 1; }, l), 0);
        const std::vector<double> m = trvx::MarcasEje(c.lo, c.hi, c.n);
        EXPECT_TRUE(comprobar(c, m));
        EXPECT_FALSE(m.empty());
    }
}

// A variable count beyond the memory (line 1 of DatosEntrada.txt) is refused
// before the descriptions are sized, naming the count and the bytes.
TEST(CatalogoVariables, ACountBeyondTheMemoryIsRefusedBeforeSizing) {
    ap::DirectorioTemporal dir;
    ap::EscribirFichero(dir / "variables.tsv", "variable\tid\tchr\tpos\tallele1\tallele2\n1\trs1\t1\t10\tA\tG\n");
    ap::Limites l;
    l.memoria = ap::kConAsan ? 0 : 256 * ap::kMiB;
    EXPECT_EQ(
        FalloEnHijo([&] { trvx::CatalogoVariables c(dir / "variables.tsv", std::numeric_limits<std::int32_t>::max()); },
                    {"the descriptions of 2147483647 variables", "bytes this process may use"}, l),
        0)
        << kSentidoFallo;
}

// Rows that no longer fit in memory (a report without --top over very many
// results) are told as such, with the bytes and the way out.
TEST(Clasificacion, RowsBeyondTheMemorySayWhatRanOut) {
    SALTAR_CON_ASAN();
    // Room for a few million rows above what the process already holds.
    std::uint64_t paginas = 0;
    std::ifstream("/proc/self/statm") >> paginas;
    ap::Limites l;
    l.memoria = paginas * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + 64 * ap::kMiB;
    auto anadir = [] {
        trvx::Clasificacion c(std::nullopt);
        trvx::FilaInforme f;
        for (std::uint64_t i = 0; i < 100000000; ++i) {
            f.orden = i;
            c.Anadir(f);
        }
    };
    EXPECT_EQ(FalloEnHijo(anadir,
                          {"not enough memory for the ", " rows of the report kept so far (--top N keeps fewer), "}, l),
              0)
        << kSentidoFallo;
}

// A line longer than the longest accepted is refused with its number, in
// one read or across several, with or without a line end, and however little
// of it is kept; a line of exactly that length is read.
TEST(LectorLineas, LinesLongerThanAcceptedAreRefusedByNumber) {
    ap::DirectorioTemporal dir;
    const std::string larga(200000, '7');
    struct Caso {
        std::string texto;
        std::size_t maxLinea, maxRetenido;
        std::vector<std::string> antes;  // lines read before the error
        std::string error;               // empty: none
    };
    const Caso casos[] = {
        {"ab\n1234567\nc\n", 5, SIZE_MAX, {"ab"}, "f.txt line 2: longer than 5 characters"},
        {"ab\n12345\nc", 5, SIZE_MAX, {"ab", "12345", "c"}, ""},
        {"x\n\n" + larga + "\nz\n", 100000, SIZE_MAX, {"x", ""}, "f.txt line 3: longer than 100000 characters"},
        {"x\n" + larga, 100000, 3, {"x"}, "f.txt line 2: longer than 100000 characters"},
        {larga + "\n" + larga, larga.size(), 2, {"77", "77"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.error.empty() ? "accepted" : c.error);
        ap::EscribirFichero(dir / "f.txt", c.texto);
        trvx::OpcionesLectura o;
        o.maxLinea = c.maxLinea;
        o.maxRetenido = c.maxRetenido;
        trvx::LectorLineas lector(dir / "f.txt", o);
        ASSERT_TRUE(lector.Abierto());
        std::vector<std::string> leidas;
        std::string error;
        try {
            std::string_view linea;
            while (lector.Siguiente(linea)) leidas.emplace_back(linea);
        } catch (const trvx::ErrorFatal& e) {
            error = e.detalle();
        }
        EXPECT_EQ(leidas, c.antes);
        if (c.error.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
