// The partner test end to end, on sets drawn with a planted pure
// interaction, a planted single-variable effect, or nothing: the figures a
// geneticist reads (both p_given of the interaction at 1/(N+1), the single
// effect's rows explained by it, no false interaction in more than a few
// sets of a single effect, nothing on a null set), the verdict's counts and
// names, partners.tsv the same from one processor and from all, reused for
// only the new members and refused for other inputs, a stop that leaves the
// old file, the report's other columns unchanged, and the options' misuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "companeros_apoyo.h"
#include "informe_apoyo.h"

using namespace companeros_apoyo;
using namespace informe_apoyo;

namespace {

constexpr int kA = 3, kB = 11, kSolo = 7;

// The set of the worked example: an interaction of rs3 and rs11 and a
// single effect of rs7, scanned once for the tests that only read it.
const ConjuntoCompaneros& Plantado() {
    static const ConjuntoCompaneros c([] {
        PlanConjunto p;
        p.a = kA;
        p.b = kB;
        p.solo = kSolo;
        p.casos = p.controles = 300;
        return p;
    }());
    return c;
}

std::string TextoG(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool Tiene(const std::map<std::string, std::string>& fila, const std::string& id) {
    return fila.at("id_1") == id || fila.at("id_2") == id;
}
// The p_given of member `id` in the row ("" when the row does not hold it).
std::string PDe(const std::map<std::string, std::string>& fila, const std::string& id) {
    if (fila.at("id_1") == id) return fila.at("p_given_1");
    if (fila.at("id_2") == id) return fila.at("p_given_2");
    return "";
}

std::string Verdicto(const std::string& html) {
    const std::size_t ini = html.find("id=\"verdict-text\">");
    if (ini == std::string::npos) return "";
    const std::size_t fin = html.find("</p>", ini);
    return html.substr(ini + 18, fin - ini - 18);
}

// report.tsv without the partner test's columns and "#" lines.
std::string SinCompaneros(const std::string& texto, const std::vector<std::string>& columnas,
                          const std::vector<std::string>& lineas) {
    std::vector<std::size_t> fuera;
    std::string r;
    bool cabecera = true;
    for (const std::string& l : Lineas(texto)) {
        if (l.rfind("# ", 0) == 0) {
            if (std::none_of(lineas.begin(), lineas.end(), [&](const std::string& p) { return l.rfind(p, 0) == 0; }))
                r += l + "\n";
            continue;
        }
        const auto campos = Partir(l, '\t');
        if (cabecera) {
            for (std::size_t i = 0; i < campos.size(); ++i)
                if (std::find(columnas.begin(), columnas.end(), campos[i]) != columnas.end()) fuera.push_back(i);
            cabecera = false;
        }
        std::string fila;
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (std::find(fuera.begin(), fuera.end(), i) == fuera.end()) fila += (fila.empty() ? "" : "\t") + campos[i];
        r += fila + "\n";
    }
    return r;
}

}  // namespace

TEST(CompanerosE2E, APlantedInteractionPassesAndASingleEffectExplainsItsRows) {
    const ConjuntoCompaneros& c = Plantado();
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    const Informe inf = LeerInforme(c.dir / "report.tsv");
    const auto dir = std::find(inf.columnas.begin(), inf.columnas.end(), "direction");
    ASSERT_NE(dir, inf.columnas.end());
    ASSERT_GE(inf.columnas.end() - dir, 4);
    EXPECT_EQ(std::vector<std::string>(dir + 1, dir + 4), (std::vector<std::string>{"p_given_1", "p_given_2", "beyond"}));

    std::size_t interaccion = 0, solo = 0, explicadas = 0, significativas = 0;
    for (const auto& f : inf.filas) {
        const bool sig = std::strtod(f.at("p_bonferroni").c_str(), nullptr) <= 0.05;
        significativas += sig;
        if (!sig) {
            EXPECT_EQ(f.at("p_given_1") + f.at("p_given_2") + f.at("beyond"), "NANANA") << f.at("rank");
            continue;
        }
        const double p1 = std::strtod(f.at("p_given_1").c_str(), nullptr);
        const double p2 = std::strtod(f.at("p_given_2").c_str(), nullptr);
        EXPECT_EQ(f.at("beyond"), TextoG(std::max(p1, p2))) << f.at("rank");
        if (Tiene(f, Id(kA)) && Tiene(f, Id(kB))) {
            ++interaccion;
            EXPECT_EQ(f.at("p_given_1"), "0.05") << "1/(N+1), rank " << f.at("rank");
            EXPECT_EQ(f.at("p_given_2"), "0.05") << "1/(N+1), rank " << f.at("rank");
        }
        if (Tiene(f, Id(kSolo))) {
            ++solo;
            explicadas += std::strtod(PDe(f, Id(kSolo)).c_str(), nullptr) > 0.05;
        }
    }
    ASSERT_GE(interaccion, 1u);
    ASSERT_GE(solo, 10u) << "the single effect passes with many partners";
    EXPECT_GE(explicadas * 10, solo * 9) << explicadas << " of " << solo;
    const std::string cuenta = "partner figures: " + std::to_string(significativas) + " of the " +
                               std::to_string(significativas) + " family-wise significant rows (p_bonferroni <= 0.05)";
    EXPECT_TRUE(std::any_of(inf.comentarios.begin(), inf.comentarios.end(),
                            [&](const std::string& l) { return l.rfind(cuenta, 0) == 0; }))
        << cuenta;

    // The variables' own p_given: the single effect's large, the interaction's 1/(N+1).
    const Informe var = LeerInforme(c.dir / "report-variants.tsv");
    ASSERT_EQ(var.columnas.back(), "p_given");
    std::map<std::string, std::string> propio;
    for (const auto& f : var.filas) propio[f.at("id")] = f.at("p_given");
    EXPECT_GT(std::strtod(propio.at(Id(kSolo)).c_str(), nullptr), 0.05);
    EXPECT_EQ(propio.at(Id(kA)), "0.05");
    EXPECT_EQ(propio.at(Id(kB)), "0.05");

    // The verdict: the significant rows, those beyond either variant with the
    // strongest named, and the single effect with its rows.
    const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
    EXPECT_NE(v.find(std::to_string(significativas) + " rows reach the family-wise 5% level (p_bonferroni"),
              std::string::npos)
        << v;
    EXPECT_NE(v.find("the strongest " + Id(kA) + " AG \xC3\x97 " + Id(kB) + " AG"), std::string::npos) << v;
    EXPECT_NE(v.find(Id(kSolo) + " (" + std::to_string(explicadas) + " rows)"), std::string::npos) << v;
    EXPECT_NE(v.find("interaction: stronger than both variants&#39; own effects together (p_add &lt;= 0.05), the "
                     "strongest " + Id(kA) + " AG \xC3\x97 " + Id(kB) + " AG"),
              std::string::npos)
        << v;
    EXPECT_LT(ap::LeerFichero(c.dir / "report.html").find("id=\"verdict\""),
              ap::LeerFichero(c.dir / "report.html").find("id=\"run\""));
}

// Two variables with effects of their own pass together beyond either: the
// test against the main-effects model tells them apart from an interaction.
TEST(CompanerosE2E, TwoSingleEffectsTogetherAreNamedAsSuch) {
    PlanConjunto p;
    p.V = 16;
    p.solo = 5;
    p.otroSolo = 9;
    p.codigoSolo = 2;  // the heterozygotes: each group reaches the threshold on its own
    p.casos = p.controles = 300;
    const ConjuntoCompaneros c(p);
    const auto e = c.Informar({"--partners", "19"});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    const Informe inf = LeerInforme(c.dir / "report.tsv");
    const auto ambas = std::find_if(inf.filas.begin(), inf.filas.end(), [](const auto& f) {
        return Tiene(f, Id(5)) && Tiene(f, Id(9)) && f.at("genotype_1") == "AG" && f.at("genotype_2") == "AG";
    });
    ASSERT_NE(ambas, inf.filas.end());
    EXPECT_EQ(ambas->at("beyond"), "0.05");
    const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
    const std::size_t juntas = v.find("no more than two single-variable effects together (p_add &gt; 0.05)");
    ASSERT_NE(juntas, std::string::npos) << v;
    const std::string resto = v.substr(juntas);
    EXPECT_NE(resto.find("the strongest " + Id(5) + " AG \xC3\x97 " + Id(9) + " AG"), std::string::npos) << v;
}

// The figures come in addition: every other column, line and the picture
// are those of the report without them.
TEST(CompanerosE2E, TheReportsOtherColumnsAndLinesStayAsTheyWere) {
    const ConjuntoCompaneros& c = Plantado();
    std::filesystem::remove(c.dir / "partners.tsv");
    std::filesystem::remove(c.dir / "additive.tsv");
    ASSERT_EQ(c.Informar().estado, 0);
    const std::string tsv = ap::LeerFichero(c.dir / "report.tsv");
    const std::string variantes = ap::LeerFichero(c.dir / "report-variants.tsv");
    const std::string svg = ap::LeerFichero(c.dir / "report.svg");
    EXPECT_EQ(tsv.find("p_given"), std::string::npos);
    EXPECT_NE(Verdicto(ap::LeerFichero(c.dir / "report.html")).find("The partner test was not run: trvx report"),
              std::string::npos);
    ASSERT_EQ(c.Informar({"--partners", "19"}).estado, 0);
    EXPECT_EQ(SinCompaneros(ap::LeerFichero(c.dir / "report.tsv"), {"p_given_1", "p_given_2", "beyond", "p_add"},
                            {"# partners.tsv: ", "# p_given_k = ", "# partner figures: ", "# additive.tsv: ",
                             "# p_add = ", "# additive figures: "}),
              tsv);
    std::string conVariantes = SinCompaneros(ap::LeerFichero(c.dir / "report-variants.tsv"), {"p_given"},
                                             {"# p_given: "});
    const std::string anadido = "; so is one with many partners and a large p_given";
    ASSERT_NE(conVariantes.find(anadido), std::string::npos);
    conVariantes.erase(conVariantes.find(anadido), anadido.size());
    EXPECT_EQ(conVariantes, variantes);
    EXPECT_EQ(ap::LeerFichero(c.dir / "report.svg"), svg);
}

// Over 20 sets of one single effect fixed in advance and no interaction,
// its own p_given in its strongest row is at most 0.05 in about 1 (5%).
TEST(CompanerosE2E, ASingleEffectReadsAsMoreInFewSets) {
    int conFiguras = 0, pequenas = 0;
    for (unsigned s = 1; s <= 20; ++s) {
        PlanConjunto p;
        p.V = 14;
        p.casos = p.controles = 220;
        p.solo = 4;
        p.semilla = 100 + s;
        const ConjuntoCompaneros c(p);
        const auto e = c.Informar({"--partners", "19", "--seed", std::to_string(s)});
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        for (const auto& f : LeerInforme(c.dir / "report.tsv").filas) {
            const std::string q = PDe(f, Id(4));
            if (q.empty() || q == "NA") continue;
            ++conFiguras;
            pequenas += std::strtod(q.c_str(), nullptr) <= 0.05;
            break;  // its strongest row with figures
        }
    }
    EXPECT_GE(conFiguras, 15) << "the single effect is significant in most sets";
    EXPECT_LE(pequenas, 3) << "of " << conFiguras;
}

TEST(CompanerosE2E, OnANullSetNothingIsSignificantAndNothingIsSwept) {
    for (unsigned s = 1; s <= 3; ++s) {
        PlanConjunto p;
        p.V = 14;
        p.semilla = 40 + s;
        p.umbral = "3";
        const ConjuntoCompaneros c(p);
        const auto e = c.Informar({"--partners", "19"});
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
        EXPECT_NE(e.salidaEstandar.find("0 variables swept"), std::string::npos) << e.salidaEstandar;
        const Informe inf = LeerInforme(c.dir / "report.tsv");
        ASSERT_FALSE(inf.filas.empty()) << "a low threshold leaves chance rows";
        for (const auto& f : inf.filas) {
            EXPECT_GT(std::strtod(f.at("p_bonferroni").c_str(), nullptr), 0.05);
            EXPECT_EQ(f.at("p_given_1") + f.at("p_given_2") + f.at("beyond"), "NANANA");
        }
        const std::string v = Verdicto(ap::LeerFichero(c.dir / "report.html"));
        EXPECT_NE(v.find("Nothing in this run is significant"), std::string::npos) << v;
        EXPECT_EQ(Lineas(ap::LeerFichero(c.dir / "partners.tsv")).back(), "variable\tgroup\tpermutation\tmax_min_Z2");
    }
}

TEST(CompanerosE2E, OneProcessorOrAllReuseAndOtherInputs) {
    PlanConjunto p;
    p.V = 16;
    p.solo = 5;
    p.a = 2;
    p.b = 9;
    p.casos = p.controles = 250;
    const ConjuntoCompaneros c(p);
    const std::string ruta = c.dir / "partners.tsv";
    // One processor and all: the same bytes.
    ASSERT_EQ(c.Informar({"--partners", "23", "--max-workers", "1"}).estado, 0);
    const std::string uno = ap::LeerFichero(ruta);
    std::filesystem::remove(ruta);
    auto e = c.Informar({"--partners", "23"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::string todos = ap::LeerFichero(ruta);
    EXPECT_EQ(uno, todos);
    std::set<std::string> variables;
    for (const std::string& l : Lineas(todos))
        if (!l.empty() && l[0] != '#' && l[0] != 'v') variables.insert(Partir(l, '\t')[0]);
    ASSERT_GE(variables.size(), 4u);

    // The strongest row first, then all: only the new members are swept, and
    // the file is the one a single run over all writes.
    std::filesystem::remove(ruta);
    e = c.Informar({"--partners", "23", "--top", "1"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find("2 variables swept"), std::string::npos) << e.salidaEstandar;
    e = c.Informar({"--partners", "23"});
    EXPECT_NE(e.salidaEstandar.find(std::to_string(variables.size() - 2) + " variables swept, 2 kept from the file"),
              std::string::npos)
        << e.salidaEstandar;
    EXPECT_EQ(ap::LeerFichero(ruta), todos);
    // Another seed builds it afresh, and says so.
    e = c.Informar({"--partners", "23", "--seed", "2"});
    EXPECT_NE(e.salidaEstandar.find("was of 23 permutations, seed 1; built afresh"), std::string::npos)
        << e.salidaEstandar;
    EXPECT_NE(ap::LeerFichero(ruta), todos);

    // A study file written again is another input: the scan is run again,
    // and partners.tsv is refused by name without --partners, built afresh
    // with it.
    const std::string estudio = c.dir / "entrada/F2.txt";
    const std::string texto = ap::LeerFichero(estudio);
    std::filesystem::remove(estudio);
    ap::EscribirFichero(estudio, texto);
    std::filesystem::last_write_time(estudio, std::filesystem::last_write_time(estudio) + std::chrono::seconds(3));
    ASSERT_EQ(ap::EjecutarTrvx(c.dir.Ruta()).estado, 0) << "the scan again, of these inputs";
    e = c.Informar();
    EXPECT_EQ(e.estado, 1);
    EXPECT_NE(e.errorEstandar.find(ruta + " belongs to other inputs"), std::string::npos) << e.errorEstandar;
    EXPECT_NE(e.errorEstandar.find("F2.txt"), std::string::npos) << e.errorEstandar;
    e = c.Informar({"--partners", "23"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_NE(e.salidaEstandar.find("belonged to other inputs; built afresh"), std::string::npos) << e.salidaEstandar;
}

// A report stopped while it sweeps leaves partners.tsv as it was.
TEST(CompanerosE2E, AStopLeavesTheOldFile) {
    const ConjuntoCompaneros& c = Plantado();
    ASSERT_EQ(c.Informar({"--partners", "19", "--top", "1"}).estado, 0);
    const std::string antes = ap::LeerFichero(c.dir / "partners.tsv");
    for (const char* senal : {"TERM", "INT"}) {
        SCOPED_TRACE(senal);
        const auto e = ap::EjecutarEn(c.dir.Ruta(), "timeout -s " + std::string(senal) + " 0.5 '" + ap::BinarioTrvx() +
                                                         "' report . --partners 400000 --top 1 --max-workers 1");
        EXPECT_EQ(e.estado, 124) << "stopped by timeout: " << e.salidaEstandar << e.errorEstandar;
        EXPECT_EQ(ap::LeerFichero(c.dir / "partners.tsv"), antes);
        EXPECT_FALSE(ap::Existe(c.dir / "partners.tsv.tmp"));
    }
}

TEST(CompanerosE2E, MisuseIsAUsageErrorAndOtherAnalysesAreRefused) {
    const ConjuntoCompaneros& c = Plantado();
    struct Caso {
        std::vector<std::string> args;
        int estado;
        const char* dice;
    };
    const Caso casos[] = {
        {{"--partners", "18"}, 2, "--partners takes a whole number from 19 to 2147483647, not \"18\""},
        {{"--partners", "many"}, 2, "not \"many\""},
        {{"--partners", "2147483648"}, 2, "not \"2147483648\""},
        {{"--partners"}, 2, "--partners"},
        {{"--seed", "4"}, 2, "--seed goes with --partners"},
        {{"--partners", "19", "--seed", "-1"}, 2, "--seed takes a whole number from 0 to 18446744073709551615"},
        {{"--partners", "19", "--seed", "18446744073709551616"}, 2, "--seed takes a whole number"},
        {{"--max-workers", "2"}, 2, "--max-workers goes with --partners"},
        {{"--partners", "19", "--max-workers", "0"}, 2, "--max-workers takes a whole number of at least 1"},
        {{"--partners", "19", "--partners", "20"}, 2, "--partners"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.args.front() + " " + (k.args.size() > 1 ? k.args[1] : ""));
        const auto e = c.Informar(k.args);
        EXPECT_EQ(e.estado, k.estado);
        EXPECT_NE(e.errorEstandar.find(k.dice), std::string::npos) << e.errorEstandar;
    }
    // Any other analysis or K: refused with a message, status 1.
    for (const auto& [orden, tipo, nombre] :
         {std::tuple{0, 0, "single variables"}, std::tuple{1, 1, "fuzzy kind"}, std::tuple{2, 1, "fuzzy triples"}}) {
        SCOPED_TRACE(nombre);
        PlanConjunto p;
        p.V = 8;
        ConjuntoCompaneros otra(p, false);
        ap::Parametros q;
        q.numVariables = 8;
        q.orden = orden;
        q.tipoProceso = tipo;
        q.numEstudios = 2;
        q.nF = q.nC = 200;
        q.nCF = 0;
        q.umbralZ2 = "6";
        q.rutaEntrada = "entrada";
        q.rutaSalida = "salida";
        ap::EscribirFichero(otra.dir / "DatosEntrada.txt", ap::TextoDatosEntrada(q));
        ASSERT_EQ(ap::EjecutarTrvx(otra.dir.Ruta()).estado, 0);
        const auto e = otra.Informar({"--partners", "19"});
        EXPECT_EQ(e.estado, 1);
        EXPECT_NE(e.errorEstandar.find("the partner test is made for the hard kind of the combination scan of 2 to 5 "
                                       "variables (K = 2 to 5)"),
                  std::string::npos)
            << e.errorEstandar;
        EXPECT_FALSE(ap::Existe(otra.dir / "partners.tsv"));
    }
}

// Without a run record, a pair report takes no fingerprint of the inputs
// unless the partner test is asked for or its file is there: a filter
// control file the report does not read may be gone, as for triples; with
// --partners the fingerprint is needed and its missing file is named.
TEST(CompanerosE2E, WithoutThePartnerTestNoInputBeyondTheStudyTablesIsLookedAt) {
    ap::DirectorioTemporal dir;
    std::mt19937_64 azar(5);
    std::vector<ap::Matriz> F, C, CF;
    for (int s = 0; s < 2; ++s) {
        F.push_back(ap::MatrizAleatoria(azar, 12, 60));
        C.push_back(ap::MatrizAleatoria(azar, 12, 60));
        CF.push_back(ap::MatrizAleatoria(azar, 12, 30));
    }
    ap::EscribirEstudios(dir / "entrada", F, C, CF);
    ap::CrearSubdirectoriosSalida(dir / "salida");
    ap::Parametros q;
    q.numVariables = 12;
    q.orden = 1;
    q.numEstudios = 2;
    q.nF = q.nC = 60;
    q.nCF = 30;
    q.filtro = 1;
    q.umbralZ2 = "1";
    q.rutaEntrada = "entrada";
    q.rutaSalida = "salida";
    ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(q));
    ASSERT_EQ(ap::EjecutarTrvx(dir.Ruta()).estado, 0);
    std::filesystem::remove(dir / "salida/trvx-run.log");
    std::filesystem::remove(dir / "entrada/CF1.txt");
    const auto informar = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"report", dir.Ruta()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ap::EjecutarTrvxCon(dir.Ruta(), args);
    };
    const auto e = informar({});
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    EXPECT_EQ(e.errorEstandar, "");
    ASSERT_FALSE(LeerInforme(dir / "report.tsv").filas.empty()) << "a low threshold leaves rows";
    EXPECT_FALSE(ap::Existe(dir / "partners.tsv"));
    const auto p = informar({"--partners", "19"});
    EXPECT_EQ(p.estado, 1);
    EXPECT_NE(p.errorEstandar.find("CF1.txt"), std::string::npos) << p.errorEstandar;
    EXPECT_FALSE(ap::Existe(dir / "partners.tsv"));
}
