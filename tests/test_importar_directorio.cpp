// `trvx import` run as a program: the run directory it writes, the same
// directory from PLINK and from VCF, filter controls, --extract, and the
// failures, which leave nothing that looks complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "ModeloImportar.h"
#include "control/ParametrosEntrada.h"

using namespace trvx;
using namespace trvx::apoyo;
namespace fs = std::filesystem;

namespace {

// Entry i is the cluster of individual i. With kFenotipos it gives cluster a 6 cases and 6
// controls, and cluster b 4 cases and 2 controls, so both groups differ in size between the
// strata.
const std::vector<std::string> kClusters = {"b", "a", "a", "", "b", "a", "b", "a", "a", "b", "a", "b",
                                            "a", "a", "", "a", "b", "a", "b", "a", "a", "a", "b"};
// One character per individual: 2 is a case, 1 a control, anything else a missing phenotype. The
// string is one longer than kClusters, and DatosBase cuts it to the 23 individuals.
const std::string kFenotipos = "2121.12210.212121221211x";

Datos DatosBase() {
    auto d = DatosAleatorios(3, 9, kClusters, kFenotipos.substr(0, kClusters.size()));
    // Individual 10 had ".", so the data now hold three spellings of a missing phenotype: ".", "0"
    // and "x".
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
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--within", "w.txt", "--out", "run",
                                                "--workers", "3", "--combination-size", "3", "--kind", "fuzzy",
                                                "--threshold", "6.5", "--correction", "0.25"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    // The expected groups are worked out from the data in memory, not from the program's output.
    // The cluster listed first becomes study 1, here a.
    const Grupos g = GruposEsperados(d, orden);
    // With equal strata the common width would go untested. Here the larger case group has 6
    // individuals and that of study 2 has 4.
    ASSERT_NE(Mayor(g.F), g.F[1].size()) << "the strata must differ in size for this test";
    // The parameter file has one size per group for all studies, so both matrices are built to the
    // size of the larger stratum.
    const auto F = Matrices(d, g.F, Mayor(g.F)), C = Matrices(d, g.C, Mayor(g.C));
    std::map<std::string, std::string> esperado;
    for (std::size_t k = 0; k < 2; ++k) {
        esperado["F" + std::to_string(k + 1) + ".txt"] = TextoMatriz(F[k]);
        esperado["C" + std::to_string(k + 1) + ".txt"] = TextoMatriz(C[k]);
    }
    // Comparing the whole tree also rejects extra files: without filter controls there must be no
    // CF file.
    EXPECT_EQ(ArbolFicheros(dir / "run/in"), esperado);

    const ParametrosEntrada p = ParametrosDe(dir / "run");
    EXPECT_EQ(p.lngNumVariables, 9);
    // The stored order is the combination size less one, so --combination-size 3 gives 2.
    EXPECT_EQ(p.intOrdenCombinacion, 2);
    EXPECT_EQ(p.intTipoProceso, 1);
    EXPECT_EQ(p.intNumEstudios, 2);
    // The larger stratum's size, 6 cases, and not the total of 10.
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
    // A scan fails when a subdirectory it writes to is missing, so the import has to create them
    // for the run that follows.
    for (const char* s : {"Resultados", "ResultadosIntermedios", "FiltroOK", "FiltroError",
                          "ResultadosIntermediosFiltro", "ResultadosHohOtt"})
        EXPECT_TRUE(fs::is_directory(dir / "run/out/" + s)) << s;

    std::string variables = "variable\tid\tchr\tpos\tallele1\tallele2\n";
    for (int v = 1; v <= 9; ++v)
        variables += std::to_string(v) + "\trs" + std::to_string(v) + "\t1\t" + std::to_string(1000 + v) + "\tA\tG\n";
    EXPECT_EQ(LeerFichero(dir / "run/variables.tsv"), variables);
    std::string individuos = "study\tgroup\tposition\tFID\tIID\n";
    // Rows go by study, cases before controls, and the position starts again at 1 in each group.
    // The loop ends at the group's real size, so individuals that only fill up the common width
    // get no row.
    for (std::size_t k = 0; k < 2; ++k)
        for (const auto* grupo : {&g.F, &g.C})
            for (std::size_t j = 0; j < (*grupo)[k].size(); ++j) {
                const auto& f = d.fam[(*grupo)[k][j]];
                // grupo points at one of the two members of g, so comparing addresses tells which
                // letter to write.
                individuos += std::to_string(k + 1) + "\t" + (grupo == &g.F ? "F" : "C") + "\t" +
                              std::to_string(j + 1) + "\t" + f.fid + "\t" + f.iid + "\n";
            }
    EXPECT_EQ(LeerFichero(dir / "run/individuals.tsv"), individuos);
    // Individuals 4, 9 and 10 have no usable phenotype and individuals 3 and 14 no cluster, which
    // gives the counts 3 and 2. The phrases are searched one by one, so other log lines may change
    // freely.
    const std::string log = LeerFichero(dir / "run/import.log");
    for (const char* t : {"left out, phenotype missing: 3\n", "left out, no cluster: 2\n", "variants: 9 kept\n",
                          "study 1 (cluster a): ", "study 2 (cluster b): ", "--within w.txt",
                          "next: trvx run run, then trvx report run\n"})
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
    // Goes from the last individual to the first; testing i before the decrement ends the loop at
    // 0 without wrapping the unsigned index. The reversed order makes the import fail the
    // comparison if it matches phenotypes by position.
    for (std::size_t i = d.fam.size(); i-- > 0;) pheno += d.fam[i].fid + " " + d.fam[i].iid + " " + d.fam[i].fenotipo + "\n";
    // The sample columns carry the IID alone, so that is what links a VCF sample to its phenotype
    // and cluster.
    for (const auto& f : d.fam) vcf += "\t" + f.iid;
    vcf += "\n";
    for (std::size_t v = 0; v < d.codigos.size(); ++v) {
        // Position, id and alleles repeat what the PLINK set holds, since variables.tsv is part of
        // the comparison: v = 0 gives position 1001 and rs1.
        vcf += "1\t" + std::to_string(1001 + v) + "\trs" + std::to_string(v + 1) + "\tA\tG\t.\tPASS\t.\tGT";
        // The code digit indexes gt, so 0 becomes a missing genotype. Code 2 is written phased and
        // the others unphased, and both separators must read alike.
        for (const char c : d.codigos[v]) vcf += std::string("\t") + gt[c - '0'];
        vcf += "\n";
    }
    EscribirFichero(dir / "d.vcf", vcf);
    EscribirFichero(dir / "ph.txt", pheno);
    ComprimirBgzf(dir / "d.vcf", dir / "d.vcf.gz");
    // The same set with no phenotypes in its .fam: the phenotype file gives them.
    std::vector<FilaFam> sinFenotipo = d.fam;
    // -9 is PLINK's missing phenotype, so an import that ignored --pheno would leave everybody
    // out.
    for (auto& f : sinFenotipo) f.fenotipo = "-9";
    EscribirConjuntoPlink(dir / "q", d.codigos, sinFenotipo);
    // All four imports take the same cluster file and number of workers; they differ in the source
    // of genotypes and phenotypes and in the output name.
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
    // The log records the command, which differs from run to run, so it is taken out before the
    // trees are compared.
    auto sinRegistro = [&](const std::string& n) {
        auto t = ArbolFicheros(dir / n);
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
    // The three are controls in the data, as the import demands of filter controls. I1 and I16
    // share the family id F1, so the IID has to tell them apart.
    EscribirFichero(dir / "cf.txt", "F1 I1\nF1 I16\nF0 I21\n");
    const std::vector<std::string> base = {"import", "--bfile", "p", "--within", "w.txt", "--workers", "1"};
    // Runs one import with the common options, the extra ones and its own output directory. A
    // failure is recorded without stopping the test, so the checks after it still run.
    auto importar = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        a.insert(a.end(), {"--out", out});
        const auto e = EjecutarTrvxCon(dir.Ruta(), a);
        EXPECT_EQ(e.estado, 0) << out << ": " << e.errorEstandar;
    };
    importar("lista", {"--filter-controls", "cf.txt"});
    // The third argument moves the listed controls out of C and into CF. With b as study 1, I16
    // goes to study 1, and I1 and I21 go to study 2.
    const Grupos g = GruposEsperados(d, {"b", "a"}, apartados);
    // Guards the expectation itself: a mistyped id would drop out of the expected groups
    // unnoticed.
    ASSERT_EQ(g.CF[0].size() + g.CF[1].size(), 3u);
    const auto CF = Matrices(d, g.CF, Mayor(g.CF)), C = Matrices(d, g.C, Mayor(g.C));
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(LeerFichero(dir / "lista/in/CF" + std::to_string(k + 1) + ".txt"), TextoMatriz(CF[k]));
        // C is compared as well, because a control set apart for the filter must no longer count
        // among the ordinary controls.
        EXPECT_EQ(LeerFichero(dir / "lista/in/C" + std::to_string(k + 1) + ".txt"), TextoMatriz(C[k]));
    }
    const ParametrosEntrada p = ParametrosDe(dir / "lista");
    EXPECT_EQ(p.intFiltroRuidos, 1);
    // The larger of the two filter groups, 1 and 2.
    EXPECT_EQ(p.lngNumIndividuosCF, 2);

    // The first two imports share a seed and must choose the same controls. The third gives none,
    // to show that the default seed is written to the log and the draw can be repeated.
    importar("cuota1", {"--filter-share", "0.35", "--seed", "9"});
    importar("cuota2", {"--filter-share", "0.35", "--seed", "9"});
    importar("cuota3", {"--filter-share", "0.35"});
    // Limited to the input matrices, since the log differs by output name.
    auto in = [&](const std::string& n) { return ArbolFicheros(dir / n + "/in"); };
    EXPECT_EQ(in("cuota1"), in("cuota2"));
    EXPECT_EQ(in("cuota1").count("CF2.txt"), 1u);
    EXPECT_EQ(ParametrosDe(dir / "cuota1").intFiltroRuidos, 1);
    EXPECT_NE(LeerFichero(dir / "cuota1/import.log").find("seed 9\n"), std::string::npos);
    EXPECT_NE(LeerFichero(dir / "cuota3/import.log").find("seed 1 (default)\n"), std::string::npos);
    // Every control is in C or in CF of its study, once.
    const auto todos = GruposEsperados(d, {"b", "a"});
    // Which controls are drawn is left open. The individuals file is read back, and the test
    // checks that the draw splits the controls without loss or repetition.
    const auto ind = Lineas(LeerFichero(dir / "cuota1/individuals.tsv"));
    for (std::size_t k = 0; k < 2; ++k) {
        // A multiset keeps repeats, so a control written to both C and CF shows up as a
        // difference; a set would hide it.
        std::multiset<std::string> controles, escritos;
        for (const auto i : todos.C[k]) controles.insert(d.fam[i].iid);
        for (const auto& l : ind) {
            // Splitting on white space works while no column is empty. The header line passes
            // through too, but its first word is "study" and matches no study number.
            std::istringstream s(l);
            std::string estudio, grupo, pos, fid, iid;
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
    // The list is out of order and has a blank line and an id that is not in the data. The kept
    // variants must still come out in data order, rs2, rs5, rs7, and be renumbered 1 to 3.
    EscribirFichero(dir / "x.txt", "rs7\n\nrs2\nrs99\nrs5\n");
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--extract", "x.txt", "--out", "run"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    EXPECT_EQ(LeerFichero(dir / "run/variables.tsv"),
              "variable\tid\tchr\tpos\tallele1\tallele2\n1\trs2\t1\t1002\tA\tG\n2\trs5\t1\t1005\tA\tG\n"
              "3\trs7\t1\t1007\tA\tG\n");
    const auto filas = Lineas(LeerFichero(dir / "run/in/F1.txt"));
    // Without a cluster file every individual with a phenotype is in study 1.
    Datos uno = d;
    // One common cluster puts everybody with a phenotype into a single expected study, including
    // individuals 3 and 14, which a cluster file leaves out.
    for (auto& c : uno.cluster) c = "";
    const auto F = Matrices(uno, GruposEsperados(uno, {""}).F)[0];
    // Rows count from 0, so rs2, rs5 and rs7 are rows 1, 4 and 6 of the full matrix.
    EXPECT_EQ(filas, (std::vector<std::string>{F[1], F[4], F[6]}));
    EXPECT_EQ(ParametrosDe(dir / "run").lngNumVariables, 3);
    // Of 9 variants 3 are kept, so 6 are skipped. The 4 ids include the unknown rs99 but not the
    // blank line.
    EXPECT_NE(LeerFichero(dir / "run/import.log").find("skipped, not in x.txt (4 ids): 6\n"), std::string::npos);
}

TEST(Importar, FallosDejanNadaQueParezcaTerminado) {
    // One failing import. preparar may damage the valid set p or add files, and is null where the
    // options alone cause the failure. The expected status is 1 for bad data or files and 2 for a
    // wrong command line.
    struct Caso {
        const char* nombre;
        std::vector<std::string> args;
        std::function<void(const DirectorioTemporal&)> preparar;
        int estado;
        const char* mensaje;
    };
    // Makes a preparar that writes one file. The lambda copies the two pointers and not the text,
    // which is enough because the callers pass string literals that outlive it.
    auto fichero = [](const char* n, const char* t) {
        return [=](const DirectorioTemporal& d) { EscribirFichero(d / n, t); };
    };
    // The messages are searched as parts of the error output, and most name the file and line at
    // fault. In the short bed case, 3 leading bytes and 1 data byte make 4, while 4 variants of 4
    // individuals need one byte each after the leading 3, so 7.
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
             // The header has neither a FORMAT declaration nor sample columns, so the import must
             // stop before it reads a record.
             EscribirFichero(d / "v.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
             EscribirFichero(d / "ph.txt", "a A 2\n");
         },
         1, "v.vcf: the header declares no FORMAT field GT"},
        {"vcf roto a medias", {"--vcf", "v.vcf", "--pheno", "ph.txt"},
         [](const DirectorioTemporal& d) {
             // The third record has one sample column too few.
             EscribirFichero(d / "v.vcf",
                             "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
                             "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                             "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n"
                             "1\t1\tr1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\n1\t2\tr2\tA\tG\t.\t.\t.\tGT\t0/0\t0/1\n"
                             "1\t3\tr3\tA\tG\t.\t.\t.\tGT\t0/1\n");
             // Both samples have a phenotype, one case and one control, so the broken third record
             // is what stops the import. Two good records come before it, which tests a failure
             // after reading has begun.
             EscribirFichero(d / "ph.txt", "a A 2\nb B 1\n");
         },
         1, "v.vcf: htslib cannot read record 3"},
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
        // A new directory per case, so what one failure leaves behind cannot spoil the checks of
        // the next.
        DirectorioTemporal dir;
        // A valid set of 4 variants and 4 individuals, with A and C as cases and B and D as
        // controls. The cases rely on this: A is refused as a filter control because it is a case.
        EscribirConjuntoPlink(dir / "p", {"1230", "3210", "2222", "1111"},
                              {{"a", "A", "2"}, {"b", "B", "1"}, {"c", "C", "2"}, {"d", "D", "1"}});
        // A null entry makes an empty std::function, which tests false; calling it would throw.
        if (c.preparar) c.preparar(dir);
        std::vector<std::string> args = {"import", "--out", "run"};
        // The case's own options go last, because the one without a value needs --workers to be
        // the final argument.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto e = EjecutarTrvxCon(dir.Ruta(), args);
        EXPECT_EQ(e.estado, c.estado) << c.nombre << ": " << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(c.mensaje), std::string::npos) << c.nombre << ": " << e.errorEstandar;
        // The directory must not exist at all, not even partly filled, or a later run could take
        // it for a finished import.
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
    // The rows share one directory and their order matters. The third import fills vacio, so the
    // fourth, with a trailing slash, must find the same directory no longer empty.
    for (const auto& [out, estado, mensaje] : std::vector<std::tuple<std::string, int, std::string>>{
             {"lleno", 1, "output directory lleno: is not empty"},
             {"fichero", 1, "output directory fichero: exists and is not a directory"},
             {"vacio", 0, ""},
             {"vacio/", 1, "is not empty"}}) {
        const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--bfile", "p", "--out", out});
        EXPECT_EQ(e.estado, estado) << out << ": " << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(mensaje), std::string::npos) << out << ": " << e.errorEstandar;
    }
    // A refused import must leave what was there untouched: no file added to lleno and the content
    // of both files unchanged.
    EXPECT_EQ(ArbolFicheros(dir / "lleno"), (std::map<std::string, std::string>{{"notas.txt", "mine"}}));
    EXPECT_EQ(LeerFichero(dir / "fichero"), "x");
    EXPECT_TRUE(Existe(dir / "vacio/DatosEntrada.txt"));
    EXPECT_TRUE(SinTemporales(dir.Ruta()));
}

TEST(Importar, AyudaEnLaSalidaEstandar) {
    DirectorioTemporal dir;
    const auto e = EjecutarTrvxCon(dir.Ruta(), {"import", "--help"});
    EXPECT_EQ(e.estado, 0);
    // rfind with position 0 requires the usage line to open the output, so nothing may be printed
    // before it.
    EXPECT_EQ(e.salidaEstandar.rfind("usage: trvx import (--bfile PREFIX | --vcf FILE --pheno FILE)", 0), 0u);
    EXPECT_NE(e.salidaEstandar.find("--filter-share F"), std::string::npos);
    // Help that was asked for is not an error, so it goes to standard output with status 0 and
    // leaves the error output empty.
    EXPECT_EQ(e.errorEstandar, "");
}
