// `trvx import` run as a program: the run directory it writes, the same
// directory from PLINK and from VCF, filter controls, --extract, padding of
// unequal strata, the scan run in the directory, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>
#include <map>
#include <random>
#include <sstream>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "control/ParametrosEntrada.h"

using namespace trvx;
using namespace trvx::apoyo;
namespace fs = std::filesystem;

namespace {

// A data set: genotypes (one row per variant, one code per individual), the
// .fam rows and each individual's cluster ("" for none).
struct Datos {
    // Each row is a string with one character per individual: '0' is missing and '1' to '3' are
    // the genotype groups. Column i belongs to `fam[i]` and `cluster[i]`, so the three members
    // must stay in the same order and length.
    Matriz codigos;
    std::vector<FilaFam> fam;
    std::vector<std::string> cluster;
};

// The length of `fenotipos` sets the number of individuals, and `clusters` must have at least that
// many entries because it is indexed without a check. A fixed seed gives the same data on every
// run of a test.
Datos DatosAleatorios(std::uint64_t semilla, int variantes, const std::vector<std::string>& clusters,
                      const std::string& fenotipos) {
    std::mt19937_64 azar(semilla);
    Datos d;
    d.codigos = MatrizAleatoria(azar, variantes, static_cast<int>(fenotipos.size()), 0.15);
    for (std::size_t i = 0; i < fenotipos.size(); ++i) {
        // A '.' becomes the missing phenotype "-9"; every other character is written as it stands,
        // so "0" reaches the .fam file as "0".
        const std::string f = fenotipos[i] == '.' ? "-9" : std::string(1, fenotipos[i]);
        // IIDs are unique while FIDs cycle through F0, F1 and F2. Individual 16 is F1 I16 and
        // individual 21 is F0 I21, which the hand-written lists in the tests rely on.
        d.fam.push_back({"F" + std::to_string(i % 3), "I" + std::to_string(i), f});
        d.cluster.push_back(clusters[i]);
    }
    return d;
}

// Cluster file rows in the order `orden` of the cluster names.
std::string TextoClusters(const Datos& d, const std::vector<std::string>& orden) {
    // Individuals whose cluster is not in `orden` get no row, so those with "" are absent from the
    // file unless "" is asked for. The order of the names here is what decides the study numbers
    // in the tests.
    std::string t;
    for (const auto& c : orden)
        for (std::size_t i = 0; i < d.fam.size(); ++i)
            if (d.cluster[i] == c) t += d.fam[i].fid + "\t" + d.fam[i].iid + "\t" + c + "\n";
    return t;
}

// Members of every study and group as the import must write them: clusters
// in `orden`, individuals in the data's order; `filtro` names the filter
// controls.
struct Grupos {
    // The outer index is the study, counted from 0, and the inner values are positions in
    // `Datos::fam`, which are also columns of `codigos`.
    std::vector<std::vector<std::size_t>> F, C, CF;
};
// Rebuilds the expected split from the data alone, without reading anything the import wrote.
// Phenotypes other than "1" and "2" put an individual in no group, and a missing cluster does the
// same unless `orden` holds "".
Grupos GruposEsperados(const Datos& d, const std::vector<std::string>& orden,
                       const std::vector<std::string>& filtro = {}) {
    Grupos g;
    for (const auto& c : orden) {
        // All three lists grow for every cluster, even when nobody falls in a group, so index k
        // means the same study in F, C and CF.
        g.F.emplace_back();
        g.C.emplace_back();
        g.CF.emplace_back();
        for (std::size_t i = 0; i < d.fam.size(); ++i) {
            if (d.cluster[i] != c) continue;
            // Only the IID is compared, and the result matters only for controls: a case named in
            // `filtro` would still go to F.
            const bool apartado = std::find(filtro.begin(), filtro.end(), d.fam[i].iid) != filtro.end();
            if (d.fam[i].fenotipo == "2") g.F.back().push_back(i);
            if (d.fam[i].fenotipo == "1") (apartado ? g.CF : g.C).back().push_back(i);
        }
    }
    return g;
}

// The size of the largest group, which is the width that all files of that kind are padded to. It
// is 0 when there are no groups.
std::size_t Mayor(const std::vector<std::vector<std::size_t>>& grupos) {
    std::size_t m = 0;
    for (const auto& g : grupos) m = std::max(m, g.size());
    return m;
}

// Study-file matrices of the members; with `ancho` the lines are padded with
// missing codes to that width.
std::vector<Matriz> Matrices(const Datos& d, const std::vector<std::vector<std::size_t>>& grupos,
                             std::size_t ancho = 0) {
    // Turns lists of members into one matrix per study: a line per variant, with the members'
    // codes in the order of the list.
    std::vector<Matriz> ms;
    for (const auto& g : grupos) {
        Matriz m;
        for (const auto& fila : d.codigos) {
            std::string linea;
            for (const auto i : g) linea += fila[i];
            // Taking the larger of both sizes means a line is never cut. Three members with
            // `ancho` 5 give "12300" from "123", and with `ancho` 0 the line keeps its own length.
            linea.resize(std::max(linea.size(), ancho), '0');
            m.push_back(linea);
        }
        ms.push_back(m);
    }
    return ms;
}

std::string TextoMatriz(const Matriz& m) {
    std::string t;
    for (const auto& l : m) t += l + "\n";
    return t;
}

// A newline at the end of the text gives no extra empty line, but empty lines in between are kept,
// so positions match the line numbers of the file less one.
std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> v;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
}

// Here `n` counts from 1, as in a text editor. `at` throws if the file has no such line, so a
// parameter file that became shorter stops the test instead of being edited in the wrong place.
void CambiarLinea(const std::string& ruta, std::size_t n, const std::string& valor) {
    auto l = Lineas(LeerFichero(ruta));
    l.at(n - 1) = valor;
    std::string t;
    for (const auto& x : l) t += x + "\n";
    EscribirFichero(ruta, t);
}

// Reads the parameter file through `InterpretarParametros`, so the tests compare parsed values and
// not the layout of the text.
ParametrosEntrada ParametrosDe(const std::string& dir) {
    return InterpretarParametros(Lineas(LeerFichero(dir + "/DatosEntrada.txt")));
}

// Nothing named like a temporary run directory is left in `dir`.
bool SinTemporales(const std::string& dir) {
    // Looks only at the direct entries of `dir`, which is where the tests place their output
    // directories.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".importing-") != std::string::npos) return false;
    return true;
}

// Maps each file's path below `dir` to its content, so comparing two maps finds missing files and
// extra files as well as changed text.
std::map<std::string, std::string> Subarbol(const std::string& dir) { return ArbolFicheros(dir); }

// There are 23 individuals, two of them (I3 and I14) without a cluster. With the phenotypes below,
// "a" has 6 cases and 6 controls, and "b" has 4 cases and 2 controls.
const std::vector<std::string> kClusters = {"b", "a", "a", "", "b", "a", "b", "a", "a", "b", "a", "b",
                                            "a", "a", "", "a", "b", "a", "b", "a", "a", "a", "b"};
// This string has 24 characters for 23 clusters; `DatosBase` cuts it to the number of clusters, so
// the final 'x' is not used.
const std::string kFenotipos = "2121.12210.212121221211x";

Datos DatosBase() {
    auto d = DatosAleatorios(3, 9, kClusters, kFenotipos.substr(0, kClusters.size()));
    // Makes the three missing phenotypes differ in spelling: I4 has "-9", I9 has "0" and I10 now
    // has "x". All three must be left out in the same way.
    d.fam[10].fenotipo = "x";
    return d;
}

}  // namespace

TEST(Importar, DirectorioCompletoDeUnConjuntoPlinkConEstratosDesiguales) {
    DirectorioTemporal dir;
    const Datos d = DatosBase();
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    // Cluster "a" comes first in the file though "b" comes first in the data.
    const std::vector<std::string> orden = {"a", "b"};
    EscribirFichero(dir / "w.txt", TextoClusters(d, orden));
    // Most options take values that are checked again below in the parsed parameter file, so a
    // change here needs the same change there.
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--within", "w.txt", "--out", "run",
                                                "--workers", "3", "--combination-size", "3", "--kind", "fuzzy",
                                                "--threshold", "6.5", "--correction", "0.25"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const Grupos g = GruposEsperados(d, orden);
    // With equal strata no line would be padded and the comparison below would prove less. Here
    // study 1 has 6 cases and study 2 has 4.
    ASSERT_NE(Mayor(g.F), g.F[1].size()) << "the strata must differ in size for this test";
    // F is 6 wide and C is 6 wide. Each line of F2 therefore ends in two padding zeros and each
    // line of C2 in four.
    const auto F = Matrices(d, g.F, Mayor(g.F)), C = Matrices(d, g.C, Mayor(g.C));
    std::map<std::string, std::string> esperado;
    for (std::size_t k = 0; k < 2; ++k) {
        esperado["F" + std::to_string(k + 1) + ".txt"] = TextoMatriz(F[k]);
        esperado["C" + std::to_string(k + 1) + ".txt"] = TextoMatriz(C[k]);
    }
    // The whole folder is compared, so a CF file written without any filter option would fail here
    // too.
    EXPECT_EQ(Subarbol(dir / "run/in"), esperado);

    const ParametrosEntrada p = ParametrosDe(dir / "run");
    EXPECT_EQ(p.lngNumVariables, 9);
    // The file holds one less than the size given on the command line: `--combination-size 3` is
    // expected as 2.
    EXPECT_EQ(p.intOrdenCombinacion, 2);
    EXPECT_EQ(p.intTipoProceso, 1);
    EXPECT_EQ(p.intNumEstudios, 2);
    // The counts are the padded widths, that is the largest group over the studies, not the sum of
    // both.
    EXPECT_EQ(p.lngNumIndividuosF, static_cast<int>(Mayor(g.F)));
    EXPECT_EQ(p.lngNumIndividuosC, static_cast<int>(Mayor(g.C)));
    EXPECT_EQ(p.lngNumIndividuosCF, 0);
    EXPECT_EQ(p.dblCorreccion, 0.25);
    EXPECT_EQ(p.dblUmbralZ2, 6.5);
    EXPECT_EQ(p.intFiltroRuidos, 0);
    EXPECT_EQ(p.NumProcesos, 3);
    EXPECT_EQ(p.IntOrigenTRVX, 0);
    EXPECT_EQ(p.strRutaEntrada, "in/");
    EXPECT_EQ(p.strRutaSalida, "out/");
    // The output folders must be there as soon as the import ends, before any scan has run.
    for (const char* s : {"Resultados", "ResultadosIntermedios", "FiltroOK", "FiltroError",
                          "ResultadosIntermediosFiltro", "ResultadosHohOtt"})
        EXPECT_TRUE(fs::is_directory(dir / "run/out/" + s)) << s;

    std::string variables = "variable\tid\tchr\tpos\tallele1\tallele2\n";
    for (int v = 1; v <= 9; ++v)
        variables += std::to_string(v) + "\trs" + std::to_string(v) + "\t1\t" + std::to_string(1000 + v) + "\tA\tG\n";
    EXPECT_EQ(LeerFichero(dir / "run/variables.tsv"), variables);
    // Rows go by study, then cases before controls, then position. Padding columns stand for
    // nobody and must have no row.
    std::string individuos = "study\tgroup\tposition\tFID\tIID\n";
    for (std::size_t k = 0; k < 2; ++k)
        for (const auto* grupo : {&g.F, &g.C})
            for (std::size_t j = 0; j < (*grupo)[k].size(); ++j) {
                // The j-th member of a group is column j of that study file, so this checks that
                // the table names the right person for each column.
                const auto& f = d.fam[(*grupo)[k][j]];
                individuos += std::to_string(k + 1) + "\t" + (grupo == &g.F ? "F" : "C") + "\t" +
                              std::to_string(j + 1) + "\t" + f.fid + "\t" + f.iid + "\n";
            }
    EXPECT_EQ(LeerFichero(dir / "run/individuals.tsv"), individuos);
    // The counts add up over the 23 individuals: I4, I9 and I10 have no usable phenotype, I3 and
    // I14 have no cluster, and the other 18 are in the study files.
    const std::string log = LeerFichero(dir / "run/import.log");
    for (const char* t : {"left out, phenotype missing: 3\n", "left out, no cluster: 2\n", "variants: 9 kept\n",
                          "study 1 (cluster a): ", "study 2 (cluster b): ", "--within w.txt"})
        EXPECT_NE(log.find(t), std::string::npos) << t << " in\n" << log;
    EXPECT_TRUE(SinTemporales(dir.Ruta()));
}

TEST(Importar, VcfTextoYComprimidoYFenotiposAparteDanElMismoDirectorioQuePlink) {
    DirectorioTemporal dir;
    const Datos d = DatosBase();
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    EscribirFichero(dir / "w.txt", TextoClusters(d, {"b", "a"}));
    // The same genotypes as VCF, the phenotypes in a file with a header, in
    // another order than the samples.
    const char* gt[4] = {"./.", "0/0", "0|1", "1/1"};
    std::string vcf = "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
                      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    std::string pheno = "FID IID PHENO\n";
    // The condition tests `i` before lowering it, so the body sees 22 down to 0 and the unsigned
    // counter does no harm. The reversed order means phenotypes must be matched by identifier,
    // since matching by position would mix them up.
    for (std::size_t i = d.fam.size(); i-- > 0;) pheno += d.fam[i].fid + " " + d.fam[i].iid + " " + d.fam[i].fenotipo + "\n";
    // The sample columns carry only IIDs. As individuals.tsv is compared whole, FIDs included, the
    // import has to take the FIDs from the phenotype or cluster file.
    for (const auto& f : d.fam) vcf += "\t" + f.iid;
    vcf += "\n";
    for (std::size_t v = 0; v < d.codigos.size(); ++v) {
        // Positions and names must agree with what `EscribirConjuntoPlink` gives, or variables.tsv
        // would differ: v = 0 gives 1001 and rs1.
        vcf += "1\t" + std::to_string(1001 + v) + "\trs" + std::to_string(v + 1) + "\tA\tG\t.\tPASS\t.\tGT";
        // The code's character is turned into an index of `gt`: '2' gives 2 and so "0|1", while
        // '0' gives the missing call. Mixing '/' and '|' covers both separators.
        for (const char c : d.codigos[v]) vcf += std::string("\t") + gt[c - '0'];
        vcf += "\n";
    }
    EscribirFichero(dir / "d.vcf", vcf);
    EscribirFichero(dir / "ph.txt", pheno);
    ComprimirBgzf(dir / "d.vcf", dir / "d.vcf.gz");
    // The same set with no phenotypes in its .fam: the phenotype file gives them.
    std::vector<FilaFam> sinFenotipo = d.fam;
    // With every .fam phenotype missing, the cases and controls of this run can only come from
    // ph.txt.
    for (auto& f : sinFenotipo) f.fenotipo = "-9";
    EscribirConjuntoPlink(dir / "q", d.codigos, sinFenotipo);
    for (const auto& [nombre, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"plink", {"--bfile", "p"}},
             {"plink-pheno", {"--bfile", "q", "--pheno", "ph.txt"}},
             {"vcf", {"--vcf", "d.vcf", "--pheno", "ph.txt"}},
             {"gz", {"--vcf", "d.vcf.gz", "--pheno", "ph.txt"}}}) {
        std::vector<std::string> a = {"import", "--within", "w.txt", "--workers", "2", "--out", nombre};
        a.insert(a.end(), args.begin(), args.end());
        const auto e = EjecutarTrvxCon(dir.Ruta(), a);
        ASSERT_EQ(e.estado, 0) << nombre << ": " << e.errorEstandar;
    }
    // The log repeats the command line, which differs between the four runs, so it is removed
    // before comparing. All other files must be equal byte for byte.
    auto sinRegistro = [&](const std::string& n) {
        auto t = Subarbol(dir / n);
        t.erase("import.log");
        return t;
    };
    EXPECT_EQ(sinRegistro("plink-pheno"), sinRegistro("plink"));
    EXPECT_EQ(sinRegistro("vcf"), sinRegistro("plink"));
    EXPECT_EQ(sinRegistro("gz"), sinRegistro("plink"));
}

TEST(Importar, ControlesDeFiltroPorFicheroYPorCuota) {
    DirectorioTemporal dir;
    const Datos d = DatosBase();
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    EscribirFichero(dir / "w.txt", TextoClusters(d, {"b", "a"}));
    const std::vector<std::string> apartados = {"I1", "I16", "I21"};  // controls of a, b, a
    EscribirFichero(dir / "cf.txt", "F1 I1\nF1 I16\nF0 I21\n");
    // Arguments shared by the four imports of this test; `importar` adds the filter options and
    // the output name to a copy.
    const std::vector<std::string> base = {"import", "--bfile", "p", "--within", "w.txt", "--workers", "1"};
    auto importar = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        a.insert(a.end(), {"--out", out});
        const auto e = EjecutarTrvxCon(dir.Ruta(), a);
        EXPECT_EQ(e.estado, 0) << out << ": " << e.errorEstandar;
    };
    importar("lista", {"--filter-controls", "cf.txt"});
    const Grupos g = GruposEsperados(d, {"b", "a"}, apartados);
    // Makes sure that all three listed individuals really are controls with a cluster. A wrong IID
    // or a case would leave the sum below 3 and weaken the checks that follow.
    ASSERT_EQ(g.CF[0].size() + g.CF[1].size(), 3u);
    // Cluster b is study 1 here. It has one filter control against two in a, so CF1 is padded by
    // one zero; C1 keeps only I22 and is padded to the 4 controls left in a.
    const auto CF = Matrices(d, g.CF, Mayor(g.CF)), C = Matrices(d, g.C, Mayor(g.C));
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(LeerFichero(dir / "lista/in/CF" + std::to_string(k + 1) + ".txt"), TextoMatriz(CF[k]));
        EXPECT_EQ(LeerFichero(dir / "lista/in/C" + std::to_string(k + 1) + ".txt"), TextoMatriz(C[k]));
    }
    const ParametrosEntrada p = ParametrosDe(dir / "lista");
    EXPECT_EQ(p.intFiltroRuidos, 1);
    // Again the larger group and not the total: the studies have 1 and 2 filter controls, so 2 is
    // expected and not 3.
    EXPECT_EQ(p.lngNumIndividuosCF, 2);

    // Two runs with the same seed must choose the same controls. The third leaves the seed out and
    // is used only to check that the default is logged.
    importar("cuota1", {"--filter-share", "0.35", "--seed", "9"});
    importar("cuota2", {"--filter-share", "0.35", "--seed", "9"});
    importar("cuota3", {"--filter-share", "0.35"});
    auto in = [&](const std::string& n) { return Subarbol(dir / n + "/in"); };
    EXPECT_EQ(in("cuota1"), in("cuota2"));
    EXPECT_EQ(in("cuota1").count("CF2.txt"), 1u);
    EXPECT_EQ(ParametrosDe(dir / "cuota1").intFiltroRuidos, 1);
    EXPECT_NE(LeerFichero(dir / "cuota1/import.log").find("seed 9\n"), std::string::npos);
    EXPECT_NE(LeerFichero(dir / "cuota3/import.log").find("seed 1 (default)\n"), std::string::npos);
    // Every control is in C or in CF of its study, once.
    const auto todos = GruposEsperados(d, {"b", "a"});
    const auto ind = Lineas(LeerFichero(dir / "cuota1/individuals.tsv"));
    for (std::size_t k = 0; k < 2; ++k) {
        // Multisets keep repeats, so a control written to both C and CF would appear twice and
        // make the comparison fail. A plain set would hide that.
        std::multiset<std::string> controles, escritos;
        for (const auto i : todos.C[k]) controles.insert(d.fam[i].iid);
        for (const auto& l : ind) {
            std::istringstream s(l);
            std::string estudio, grupo, pos, fid, iid;
            // Splitting at white space is enough because no identifier in this data is empty or
            // contains a space. The header row is skipped by the next test, as its first word is
            // not a study number.
            s >> estudio >> grupo >> pos >> fid >> iid;
            if (estudio == std::to_string(k + 1) && (grupo == "C" || grupo == "CF")) escritos.insert(iid);
        }
        EXPECT_EQ(escritos, controles) << "study " << k + 1;
    }
}

TEST(Importar, ExtraerVariantesEnElOrdenDeLosDatos) {
    DirectorioTemporal dir;
    const Datos d = DatosBase();
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    // The list is out of order and has a blank line and an unknown name. Four ids are counted,
    // rs99 among them, three variants are kept, and the other 6 of the 9 are reported as skipped.
    EscribirFichero(dir / "x.txt", "rs7\n\nrs2\nrs99\nrs5\n");
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--extract", "x.txt", "--out", "run"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    // Variables are numbered again from 1 in the order of the data, while name and position stay
    // those of the original variant: rs5 becomes variable 2.
    EXPECT_EQ(LeerFichero(dir / "run/variables.tsv"),
              "variable\tid\tchr\tpos\tallele1\tallele2\n1\trs2\t1\t1002\tA\tG\n2\trs5\t1\t1005\tA\tG\n"
              "3\trs7\t1\t1007\tA\tG\n");
    const auto filas = Lineas(LeerFichero(dir / "run/in/F1.txt"));
    // Without a cluster file every individual with a phenotype is in study 1.
    Datos uno = d;
    // Giving everyone the same cluster "" lets `GruposEsperados` put them all in one study,
    // including I3 and I14, who have no cluster in the other tests.
    for (auto& c : uno.cluster) c = "";
    const auto F = Matrices(uno, GruposEsperados(uno, {""}).F)[0];
    // Rows count from 0, so rs2, rs5 and rs7 are rows 1, 4 and 6. No width is needed because a
    // single study has nothing to be padded to.
    EXPECT_EQ(filas, (std::vector<std::string>{F[1], F[4], F[6]}));
    EXPECT_EQ(ParametrosDe(dir / "run").lngNumVariables, 3);
    EXPECT_NE(LeerFichero(dir / "run/import.log").find("skipped, not in x.txt (4 ids): 6\n"), std::string::npos);
}

namespace {

// Two strata of unequal size with a pair (variables 2 and 5, groups 3 and
// 1) carried by most cases, so that a hard pair scan finds something.
Datos DatosConPar() {
    std::vector<std::string> clusters;
    std::string fenotipos;
    for (int i = 0; i < 70; ++i) {
        // Of the 70 individuals 20 are in "chico" and 50 in "grande". The phenotype rule below
        // gives 7 and 17 cases, and 13 and 33 controls.
        clusters.push_back(i % 7 < 2 ? "chico" : "grande");
        fenotipos += i % 3 == 0 ? '2' : '1';
    }
    Datos d = DatosAleatorios(17, 8, clusters, fenotipos);
    for (std::size_t i = 0; i < d.fam.size(); ++i)
        if (d.fam[i].fenotipo == "2" && i % 4 != 1) {
            // Row 1 is variable 2 and row 4 is variable 5. Of the 24 cases 18 get the pair; the 6
            // with i % 4 equal to 1, such as I9 and I21, keep their random codes.
            d.codigos[1][i] = '3';
            d.codigos[4][i] = '1';
        }
    return d;
}

// The runs share the threshold and the number of workers and differ only in clusters, filter
// controls and output name, so their figures can be compared.
std::vector<std::string> ArgsImportar(const std::string& out, const std::string& cluster, const std::string& cf) {
    return {"import", "--bfile", "p", "--within", cluster, "--filter-controls", cf, "--workers", "2",
            "--threshold", "3.84", "--out", out};
}

// In both cluster files "chico" comes first, so it is study 1 in the run with two strata and in
// the run of its own. The "x" in the filter lists is no real FID: the expected groups go by IID
// alone.
void PrepararConPar(const DirectorioTemporal& dir, const Datos& d) {
    EscribirConjuntoPlink(dir / "p", d.codigos, d.fam);
    EscribirFichero(dir / "w.txt", TextoClusters(d, {"chico", "grande"}));
    EscribirFichero(dir / "chico.txt", TextoClusters(d, {"chico"}));
    // Filter controls of both strata, and of the small one alone.
    EscribirFichero(dir / "cf.txt", "x I1\nx I8\nx I4\nx I5\nx I10\nx I11\n");
    EscribirFichero(dir / "cf_chico.txt", "x I1\nx I8\n");
}

// Runs the post-hoc mode in `run` on the list `lista` and returns PosHoc.txt.
std::string PosHoc(const std::string& run, const std::string& lista) {
    // Changes the run directory for good: after this call its parameter file asks for the post-hoc
    // mode. Any comparison of scan output has to be made before.
    EscribirFichero(run + "/lista.txt", lista);
    CambiarLinea(run + "/DatosEntrada.txt", 15, "2");
    CambiarLinea(run + "/DatosEntrada.txt", 21, "lista.txt");
    const auto e = EjecutarTrvx(run);
    EXPECT_EQ(e.estado, 0) << e.errorEstandar;
    return LeerFichero(run + "/out/PosHoc.txt");
}

}  // namespace

TEST(Importar, ElEscaneoEnElDirectorioDaLoMismoQueFicherosEscritosAMano) {
    DirectorioTemporal dir;
    const Datos d = DatosConPar();
    PrepararConPar(dir, d);
    const auto e = EjecutarTrvxCon(dir.Ruta(), ArgsImportar("run", "w.txt", "cf.txt"));
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const auto r = EjecutarTrvx(dir / "run");
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;

    // The same genotypes written by hand, every study with its own
    // individuals only (trvx reads a short line as missing codes).
    const Grupos g = GruposEsperados(d, {"chico", "grande"}, {"I1", "I8", "I4", "I5", "I10", "I11"});
    DirectorioTemporal mano;
    // No width is passed, so the files of study 1 have shorter lines than those of study 2, for
    // example 7 cases against 17. The import pads them instead, and both forms must give the same
    // results.
    EscribirEstudios(mano / "entrada", Matrices(d, g.F), Matrices(d, g.C), Matrices(d, g.CF));
    CrearSubdirectoriosSalida(mano / "salida");
    Parametros p;
    p.numVariables = 8;
    p.numEstudios = 2;
    // The counts are still those of the largest stratum: 17 cases, 29 controls and 4 filter
    // controls, after 2 and 4 controls are set apart.
    p.nF = static_cast<int>(Mayor(g.F));
    p.nC = static_cast<int>(Mayor(g.C));
    p.nCF = static_cast<int>(Mayor(g.CF));
    // Threshold, filter and number of workers must repeat what `ArgsImportar` passes, or the two
    // output trees could differ for reasons unrelated to the import.
    p.umbralZ2 = "3.84";
    p.filtro = 1;
    p.numProcesos = 2;
    p.rutaEntrada = mano / "entrada";
    p.rutaSalida = mano / "salida";
    EscribirFichero(mano / "DatosEntrada.txt", TextoDatosEntrada(p));
    const auto m = EjecutarTrvx(mano.Ruta());
    ASSERT_EQ(m.estado, 0) << m.errorEstandar;
    // The full output tree is compared and not only the final results, so intermediate and filter
    // files must agree as well.
    const auto resultados = Subarbol(dir / "run/out");
    EXPECT_EQ(resultados, Subarbol(mano / "salida"));
    EXPECT_NE(LeerFichero(dir / "run/out/Resultados/Res_1.txt").find("2 3 5 1\n"), std::string::npos)
        << "the planted pair is found";
}

TEST(Importar, ElRellenoNoCambiaResultadosNiCifrasPosHoc) {
    DirectorioTemporal dir;
    const Datos d = DatosConPar();
    PrepararConPar(dir, d);
    ASSERT_EQ(EjecutarTrvxCon(dir.Ruta(), ArgsImportar("run", "w.txt", "cf.txt")).estado, 0);
    ASSERT_EQ(EjecutarTrvxCon(dir.Ruta(), ArgsImportar("chico", "chico.txt", "cf_chico.txt")).estado, 0);
    const ParametrosEntrada p = ParametrosDe(dir / "run"), q = ParametrosDe(dir / "chico");
    // Shows that the padding under test exists: alone, the small stratum is 7 cases wide, and next
    // to the large one it is 17.
    ASSERT_LT(q.lngNumIndividuosF, p.lngNumIndividuosF) << "study 1 is padded in the two-study run";
    ASSERT_LT(q.lngNumIndividuosC, p.lngNumIndividuosC);

    // More padding: every line 13 missing codes longer, lines 7 to 9 to match.
    fs::copy(dir / "run", dir / "ancho", fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(dir / "ancho/in")) {
        std::string t;
        // The zeros go at the end of the line, so the columns of the real individuals do not move.
        for (const auto& l : Lineas(LeerFichero(f.path().string()))) t += l + std::string(13, '0') + "\n";
        EscribirFichero(f.path().string(), t);
    }
    // The three counts must grow with the lines: 17, 29 and 4 become 30, 42 and 17. They are read
    // from the unchanged `run` directory, whose files `ancho` was copied from.
    for (const std::size_t n : {7u, 8u, 9u})
        CambiarLinea(dir / "ancho/DatosEntrada.txt", n, std::to_string(std::stoi(Lineas(LeerFichero(
                                                           dir / "run/DatosEntrada.txt"))[n - 1]) + 13));
    ASSERT_EQ(EjecutarTrvx(dir / "run").estado, 0);
    ASSERT_EQ(EjecutarTrvx(dir / "ancho").estado, 0);
    // This has to come before the calls of `PosHoc`, which edit both directories and run them
    // again.
    EXPECT_EQ(Subarbol(dir / "ancho/out"), Subarbol(dir / "run/out"));

    // Post-hoc figures of every group of three pairs: the same with more
    // padding, and study 1's rows the same as those of its stratum alone.
    const std::string lista = "2 3 5 1\n1 1 4 2\n3 2 8 3\n";
    const std::string ph = PosHoc(dir / "run", lista);
    EXPECT_EQ(PosHoc(dir / "ancho", lista), ph);
    // Collects only the rows of study 1, in their order in the file, from both kinds of row that
    // carry the study's label.
    std::string estudio1;
    for (const auto& l : Lineas(ph))
        if (l.find("(G1) ") != std::string::npos || l.find("(FR G1) ") != std::string::npos) estudio1 += l + "\n";
    const std::string solo = PosHoc(dir / "chico", lista);
    // The inner `find` gives the end of the first line and the outer one the end of the second, so
    // the text compared starts at the third line, after the two heading lines.
    EXPECT_EQ(solo.substr(solo.find('\n', solo.find('\n') + 1) + 1), estudio1);
    // Three pairs, nine genotype groups each (3 by 3) and two kinds of row give 54 lines. Without
    // this check two empty texts would also count as equal.
    EXPECT_EQ(Lineas(estudio1).size(), 3u * 9u * 2u);
}

TEST(Importar, FallosDejanNadaQueParezcaTerminado) {
    struct Caso {
        // `mensaje` is a part of the expected error text, not all of it. `preparar` may be empty
        // when the standard data set needs no change.
        const char* nombre;
        std::vector<std::string> args;
        std::function<void(const DirectorioTemporal&)> preparar;
        int estado;
        const char* mensaje;
    };
    auto fichero = [](const char* n, const char* t) {
        // The lambda copies the two pointers, not the text. That holds because they point to
        // string literals, which live as long as the program.
        return [=](const DirectorioTemporal& d) { EscribirFichero(d / n, t); };
    };
    // Exit status 1 stands for trouble with the files or their content and 2 for a wrong command
    // line, so each case checks the kind of failure as well as the message.
    const std::vector<Caso> casos = {
        {"falta el bed", {"--bfile", "q"}, nullptr, 1, "cannot open individual file q.fam"},
        {"bed corto", {"--bfile", "p"},
         [](const DirectorioTemporal& d) { EscribirFichero(d / "p.bed", std::string("\x6c\x1b\x01", 3) + "x"); }, 1,
         "p.bed: 4 bytes, but 4 variants"},
        {"iid repetido", {"--bfile", "p"}, fichero("p.fam", "a A 0 0 1 2\nb B 0 0 1 1\nc A 0 0 1 1\nd D 0 0 1 1\n"),
         1, "p.fam line 3: IID A appears again (first on line 1)"},
        {"estrato sin casos", {"--bfile", "p", "--within", "w.txt"}, fichero("w.txt", "a A k1\nb B k1\nd D k2\n"),
         1, "w.txt: study 2 (cluster k2) has no cases"},
        {"cluster corto", {"--bfile", "p", "--within", "w.txt"}, fichero("w.txt", "a A k1\nb B\n"), 1,
         "w.txt line 2: 2 columns, 3 needed"},
        {"filtro no control", {"--bfile", "p", "--filter-controls", "cf.txt"}, fichero("cf.txt", "b B\na A\n"), 1,
         "cf.txt line 2: IID A is not a control"},
        {"vcf sin gt", {"--vcf", "v.vcf", "--pheno", "ph.txt"},
         [](const DirectorioTemporal& d) {
             EscribirFichero(d / "v.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
             EscribirFichero(d / "ph.txt", "a A 2\n");
         },
         1, "v.vcf: the header declares no FORMAT field GT"},
        {"extract directorio", {"--bfile", "p", "--extract", "x"},
         [](const DirectorioTemporal& d) { CrearDirectorio(d / "x"); }, 1, "variant list x: is a directory"},
        {"nada extraido", {"--bfile", "p", "--extract", "x"}, fichero("x", "rs77\n"), 1, "no variants kept"},
        {"opcion desconocida", {"--bfile", "p", "--file", "p"}, nullptr, 2, "unknown option \"--file\""},
        {"sin valor", {"--bfile", "p", "--workers"}, nullptr, 2, "option --workers needs a value"},
        {"dos formatos", {"--bfile", "p", "--vcf", "v.vcf"}, nullptr, 2, "give either --bfile or --vcf"},
        {"vcf sin pheno", {"--vcf", "v.vcf"}, nullptr, 2, "--vcf needs --pheno"},
        {"semilla sola", {"--bfile", "p", "--seed", "3"}, nullptr, 2, "--seed goes with --filter-share"},
        {"cuota fuera", {"--bfile", "p", "--filter-share", "1"}, nullptr, 2, "--filter-share takes a share"},
        {"tamano", {"--bfile", "p", "--combination-size", "6"}, nullptr, 2, "--combination-size takes 1 to 5"},
        {"tipo", {"--bfile", "p", "--kind", "soft"}, nullptr, 2, "--kind takes hard, fuzzy"},
        {"pares", {"--bfile", "p", "--kind", "chi-ratio", "--combination-size", "3"}, nullptr, 2, "works on pairs"},
    };
    for (const auto& c : casos) {
        DirectorioTemporal dir;
        // Four variants and four individuals: A and C are cases, B and D controls. A .bed file
        // packs four genotypes in a byte, so the good one has 3 + 4 = 7 bytes, against the 4 bytes
        // of the short one.
        EscribirConjuntoPlink(dir / "p", {"1230", "3210", "2222", "1111"},
                              {{"a", "A", "2"}, {"b", "B", "1"}, {"c", "C", "2"}, {"d", "D", "1"}});
        // Runs after the good data set is written, so that a case can overwrite one of its files,
        // such as p.fam or p.bed.
        if (c.preparar) c.preparar(dir);
        std::vector<std::string> args = {"import", "--out", "run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto e = EjecutarTrvxCon(dir.Ruta(), args);
        EXPECT_EQ(e.estado, c.estado) << c.nombre << ": " << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(c.mensaje), std::string::npos) << c.nombre << ": " << e.errorEstandar;
        // A failed import must leave neither the output directory nor a temporary one, since a
        // half-written run could be taken for a finished one.
        EXPECT_FALSE(Existe(dir / "run")) << c.nombre;
        EXPECT_TRUE(SinTemporales(dir.Ruta())) << c.nombre;
    }
}

TEST(Importar, DestinoQueNoEstaVacioOEsUnFichero) {
    DirectorioTemporal dir;
    EscribirConjuntoPlink(dir / "p", {"1230"}, {{"a", "A", "2"}, {"b", "B", "1"}, {"c", "C", "2"}, {"d", "D", "1"}});
    CrearDirectorio(dir / "lleno");
    EscribirFichero(dir / "lleno/notas.txt", "mine");
    EscribirFichero(dir / "fichero", "x");
    CrearDirectorio(dir / "vacio");
    // The order of the cases matters: "vacio" is empty the first time and the import fills it, so
    // the same directory, now named with a final slash, must be refused.
    for (const auto& [out, estado, mensaje] : std::vector<std::tuple<std::string, int, std::string>>{
             {"lleno", 1, "output directory lleno: is not empty"},
             {"fichero", 1, "output directory fichero: exists and is not a directory"},
             {"vacio", 0, ""},
             {"vacio/", 1, "is not empty"}}) {
        const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--out", out});
        EXPECT_EQ(e.estado, estado) << out << ": " << e.errorEstandar;
        // For the successful case the message is empty, and an empty text is found in any string,
        // so only the exit status is checked there.
        EXPECT_NE(e.errorEstandar.find(mensaje), std::string::npos) << out << ": " << e.errorEstandar;
    }
    // A refused directory or file must keep its content exactly, with nothing added beside it.
    EXPECT_EQ(Subarbol(dir / "lleno"), (std::map<std::string, std::string>{{"notas.txt", "mine"}}));
    EXPECT_EQ(LeerFichero(dir / "fichero"), "x");
    EXPECT_TRUE(Existe(dir / "vacio/DatosEntrada.txt"));
    EXPECT_TRUE(SinTemporales(dir.Ruta()));
}

TEST(Importar, AyudaEnLaSalidaEstandar) {
    DirectorioTemporal dir;
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--help"});
    EXPECT_EQ(e.estado, 0);
    // Searching backwards from position 0 can match only at the start, so the result is 0 only if
    // the help begins with this text.
    EXPECT_EQ(e.salidaEstandar.rfind("usage: trvx import (--bfile PREFIX | --vcf FILE --pheno FILE)", 0), 0u);
    EXPECT_NE(e.salidaEstandar.find("--filter-share F"), std::string::npos);
    EXPECT_EQ(e.errorEstandar, "");
}

TEST(Importar, ElEjemploPlinkEncuentraSuParSembrado) {
    DirectorioTemporal dir;
    // `TRVX_EJEMPLOS` has to be defined by the build as a string with the folder of the examples.
    const std::string ejemplo = std::string(TRVX_EJEMPLOS) + "/plink/";
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", ejemplo + "ejemplo", "--within",
                                                ejemplo + "estratos.txt", "--workers", "2", "--out", "run"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    ASSERT_EQ(EjecutarTrvx(dir / "run").estado, 0);
    // The text of all result files is joined, so the pair may be in any of them, and one extra
    // pair anywhere would make the test fail.
    std::string resultados;
    for (const auto& [ruta, texto] : Subarbol(dir / "run/out/Resultados")) resultados += texto;
    EXPECT_EQ(resultados, "7 3 23 1\n");
    const auto variables = Lineas(LeerFichero(dir / "run/variables.tsv"));
    EXPECT_EQ(variables.at(7).substr(0, 9), "7\trs1007\t");
    EXPECT_EQ(variables.at(23).substr(0, 10), "23\trs1023\t");
}
