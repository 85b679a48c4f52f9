// Readers of the import: the .bed decoding, PLINK sets and VCF/BCF through
// htslib, with the faults each must refuse.
#include <gtest/gtest.h>

#include <random>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "control/ErrorFatal.h"
#include "importar/LectorBed.h"
#include "importar/LectorVcf.h"

using namespace trvx;
using namespace trvx::apoyo;

namespace {

// Reads until Siguiente returns false and gives one string of codes per variant, one character per
// individual. A read error leaves as an exception, which the fault tests rely on.
std::vector<std::string> LeerTodas(LectorVariantes& l, std::vector<Variante>* todas = nullptr) {
    std::vector<std::string> filas;
    // One Variante is reused for every read, so its codes are copied out before the next call
    // overwrites them.
    Variante v;
    while (l.Siguiente(v)) {
        filas.emplace_back(v.codigos.begin(), v.codigos.end());
        if (todas) todas->push_back(v);
    }
    return filas;
}

// Family and individual names carry the index, so no IID repeats; the reader refuses a repeated
// one.
std::vector<FilaFam> Fam(std::size_t n) {
    std::vector<FilaFam> f;
    for (std::size_t i = 0; i < n; ++i) f.push_back({"fam" + std::to_string(i), "ind" + std::to_string(i), "1"});
    return f;
}

// Message of the ErrorFatal that `f` throws; empty when it throws none.
template <class F>
std::string Fallo(F&& f) {
    // An empty result means that nothing was thrown. Other exception types are not caught and fail
    // the test.
    try {
        f();
    } catch (const ErrorFatal& e) {
        return e.detalle();
    }
    return "";
}

}  // namespace

// Tries the four 2-bit values in each of the four positions, 16 bytes in all, and checks the whole
// decoded entry, so a value that leaks into a neighbour's place is seen.
TEST(TablaBed, CadaValorDeDosBitsEnCadaPosicionDelByte) {
    // 0 homozygous first allele, 1 missing, 2 heterozygous, 3 homozygous second.
    const char esperado[4] = {'1', '0', '2', '3'};
    for (int pos = 0; pos < 4; ++pos)
        for (int valor = 0; valor < 4; ++valor) {
            // The other three individuals of the byte hold the value 1 (missing).
            int byte = 0;
            // Individual i occupies bits 2i and 2i + 1, the first one lowest. For pos 1 and valor
            // 3 the byte is 1 + 12 + 16 + 64 = 93, which must decode to the codes 0, 3, 0, 0.
            for (int i = 0; i < 4; ++i) byte |= (i == pos ? valor : 1) << (2 * i);
            const auto& codigos = TablaBed()[static_cast<std::size_t>(byte)];
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(codigos[static_cast<std::size_t>(i)], i == pos ? esperado[valor] : '0')
                    << "byte " << byte << " individual " << i;
        }
}

// Four individuals share a byte and each variant starts a new one. Counts 4 and 64 fill the last
// byte, 1, 5 and 9 leave one individual in it, and 7 and 131 leave three. The unused places must
// not come out as extra codes.
TEST(LectorBed, DevuelveLaMatrizEmpaquetadaParaCualquierRestoDeCuatro) {
    // The fixed seed makes the matrices the same on every run, so a failure can be repeated.
    std::mt19937_64 azar(7);
    for (const int n : {1, 4, 5, 7, 9, 64, 131}) {
        DirectorioTemporal dir;
        const Matriz m = MatrizAleatoria(azar, 6, n, 0.2);
        EscribirConjuntoPlink(dir / "p", m, Fam(static_cast<std::size_t>(n)));
        LectorBed l(dir / "p");
        ASSERT_EQ(l.Individuos().size(), static_cast<std::size_t>(n));
        std::vector<Variante> vs;
        // The matrix has a string per variant, as LeerTodas returns, so rows and columns are
        // compared directly.
        EXPECT_EQ(LeerTodas(l, &vs), m) << n << " individuals";
        ASSERT_EQ(vs.size(), 6u);
        EXPECT_EQ(vs[2].id, "rs3");
        EXPECT_EQ(vs[2].chr, "1");
        EXPECT_EQ(vs[2].pos, "1003");
        EXPECT_EQ(vs[2].alelo1, "A");
        EXPECT_EQ(vs[2].alelo2, "G");
    }
}

TEST(LectorBed, IndividuosYFenotiposDelFam) {
    DirectorioTemporal dir;
    // Two individuals share family "a" and differ in IID, which is allowed. The phenotype is kept
    // as the text of the file, "-9" included.
    EscribirConjuntoPlink(dir / "p", {"123"}, {{"a", "x", "2"}, {"a", "y", "-9"}, {"b", "z", "1"}});
    LectorBed l(dir / "p");
    ASSERT_EQ(l.Individuos().size(), 3u);
    EXPECT_EQ(l.Individuos()[1].fid, "a");
    EXPECT_EQ(l.Individuos()[1].iid, "y");
    EXPECT_EQ(l.Individuos()[1].fenotipo, "-9");
    EXPECT_EQ(l.Individuos()[2].fenotipo, "1");
}

TEST(LectorBed, FallosNombranFicheroYLinea) {
    // Three variants of four individuals need one byte each, so a good .bed has 3 + 3 = 6 bytes.
    // The cases "corto" and "largo" write 5 and 7.
    const Matriz m = {"1230", "3210", "2222"};
    struct Caso {
        const char* nombre;
        std::function<void(const std::string&)> estropear;
        const char* mensaje;
    };
    const std::vector<Caso> casos = {
        {"magia", [](const std::string& p) { EscribirFichero(p + ".bed", "\x6c\x1b\x00" + std::string(3, '\0')); },
         "p.bed: not a variant-major PLINK .bed"},
        {"corto", [](const std::string& p) { EscribirFichero(p + ".bed", std::string("\x6c\x1b\x01", 3) + "ab"); },
         "p.bed: 5 bytes, but 3 variants of 4 individuals need 3 + 3 x 1 bytes"},
        {"largo",
         [](const std::string& p) { EscribirFichero(p + ".bed", std::string("\x6c\x1b\x01", 3) + "abcd"); },
         "p.bed: 7 bytes"},
        {"vacio", [](const std::string& p) { EscribirFichero(p + ".bed", ""); }, "p.bed: not a variant-major"},
        {"bim corto", [](const std::string& p) { EscribirFichero(p + ".bim", "1 a 0 1 A G\n1 b 0 2 A\n"); },
         "p.bim line 2: 5 columns, 6 needed"},
        {"fam corto", [](const std::string& p) { EscribirFichero(p + ".fam", "a x 0 0 1 2\n\na y 0 0\n"); },
         "p.fam line 3: 4 columns, 6 needed"},
        {"iid repetido",
         [](const std::string& p) { EscribirFichero(p + ".fam", "a x 0 0 1 2\nb y 0 0 1 1\nc x 0 0 1 1\n"); },
         "p.fam line 3: IID x appears again (first on line 1)"},
        {"sin bed", [](const std::string& p) { std::remove((p + ".bed").c_str()); },
         "cannot open genotype file"},
        {"sin fam", [](const std::string& p) { std::remove((p + ".fam").c_str()); },
         "cannot open individual file"},
        {"bim directorio",
         [](const std::string& p) {
             // The file must go first, as a directory cannot take the name of an existing file.
             std::remove((p + ".bim").c_str());
             CrearDirectorio(p + ".bim");
         },
         "p.bim: is a directory"},
    };
    for (const auto& c : casos) {
        // A new directory and a new good set for each case keep the damage of one from reaching
        // the next.
        DirectorioTemporal dir;
        EscribirConjuntoPlink(dir / "p", m, Fam(4));
        c.estropear(dir / "p");
        // Building the reader is enough to raise these faults; no variant is asked for.
        const std::string msg = Fallo([&] { LectorBed l(dir / "p"); });
        EXPECT_NE(msg.find(c.mensaje), std::string::npos) << c.nombre << ": " << msg;
    }
}

namespace {

// A VCF with the given sample names and data lines (tab-separated columns
// after the header).
std::string TextoVcf(const std::vector<std::string>& muestras, const std::vector<std::string>& registros,
                     bool conGt = true) {
    // Both contigs used by the tests are declared, because BCF stores a contig as a reference to
    // its header entry. `conGt` leaves out the declaration of GT only, while DP is always
    // declared.
    std::string t = "##fileformat=VCFv4.2\n##contig=<ID=1>\n##contig=<ID=2>\n";
    if (conGt) t += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
    t += "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n";
    t += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (const auto& m : muestras) t += "\t" + m;
    t += "\n";
    for (const auto& r : registros) t += r + "\n";
    return t;
}

}  // namespace

// The same records go through plain text, bgzip and BCF and must give the same codes. Phase and
// allele order do not matter: 0/1, 1/0, 0|1 and 1|0 are all 2.
TEST(LectorVcf, CadaLlamadaDeGenotipoEnTextoComprimidoYBcf) {
    // One sample per call; the expected code below each.
    const std::vector<std::string> gts = {"0/0", "0|0", "0/1", "1/0", "0|1", "1|0", "1/1", "1|1", "./.",
                                          ".|.", "0/.", "./1", "0",   "1",   ".",   "0/0/1", "0/1/1"};
    // Two calls give 1, four give 2, two give 3, and the remaining nine give 0: missing, half
    // missing, one allele, or three alleles.
    const std::string esperado = "11222233000000000";
    std::vector<std::string> muestras;
    std::string fila = "1\t100\trsA\tC\tT\t.\tPASS\t.\tGT";
    // Sample names and calls grow together, so column i of the record belongs to sample "s" + i
    // and to character i of `esperado`.
    for (std::size_t i = 0; i < gts.size(); ++i) {
        muestras.push_back("s" + std::to_string(i));
        fila += "\t" + gts[i];
    }
    // A record with DP first, GT second; and one whose GT is absent.
    std::string fila2 = "2\t7\t.\tA\tG\t.\t.\t.\tDP:GT", fila3 = "2\t9\trsC\tA\tG\t.\t.\t.\tDP";
    // With DP in front, GT has to be found by its name and not as the first field. In the third
    // record it is absent, so every sample is missing instead of the record being refused.
    for (std::size_t i = 0; i < gts.size(); ++i) {
        fila2 += "\t5:" + gts[i];
        fila3 += "\t5";
    }
    DirectorioTemporal dir;
    EscribirFichero(dir / "a.vcf", TextoVcf(muestras, {fila, fila2, fila3}));
    ComprimirBgzf(dir / "a.vcf", dir / "a.vcf.gz");
    ConvertirABcf(dir / "a.vcf", dir / "a.bcf");
    for (const char* nombre : {"a.vcf", "a.vcf.gz", "a.bcf"}) {
        LectorVcf l(dir / nombre);
        ASSERT_EQ(l.Individuos().size(), gts.size());
        EXPECT_EQ(l.Individuos()[3].iid, "s3");
        std::vector<Variante> vs;
        const auto filas = LeerTodas(l, &vs);
        ASSERT_EQ(filas.size(), 3u) << nombre;
        EXPECT_EQ(filas[0], esperado) << nombre;
        EXPECT_EQ(filas[1], esperado) << nombre;
        EXPECT_EQ(filas[2], std::string(gts.size(), '0')) << nombre;
        EXPECT_EQ(vs[0].id, "rsA");
        EXPECT_EQ(vs[0].alelo1, "C");
        EXPECT_EQ(vs[0].alelo2, "T");
        EXPECT_EQ(vs[1].chr, "2");
        EXPECT_EQ(vs[1].pos, "7");
        // A variant without a name keeps the "." of the file.
        EXPECT_EQ(vs[1].id, ".");
    }
}

TEST(LectorVcf, SoloRegistrosBialelicosYCuentaLosOtros) {
    DirectorioTemporal dir;
    // m1 has two alternative alleles and m2 has none, so both are passed over. b1 gives 2 and 3,
    // b2 gives 3 and 1.
    EscribirFichero(dir / "a.vcf", TextoVcf({"x", "y"}, {"1\t1\tm1\tA\tG,T\t.\t.\t.\tGT\t0/1\t1/2",
                                                         "1\t2\tb1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1",
                                                         "1\t3\tm2\tA\t.\t.\t.\t.\tGT\t0/0\t0/0",
                                                         "1\t4\tb2\tA\tC\t.\t.\t.\tGT\t1/1\t0/0"}));
    LectorVcf l(dir / "a.vcf");
    std::vector<Variante> vs;
    EXPECT_EQ(LeerTodas(l, &vs), (std::vector<std::string>{"23", "31"}));
    EXPECT_EQ(vs[0].id, "b1");
    EXPECT_EQ(vs[1].id, "b2");
    ASSERT_EQ(l.Omitidas().size(), 1u);
    // Both skipped records count under a single entry, whose second member is the number of them.
    EXPECT_EQ(l.Omitidas()[0].second, 2);
}

TEST(LectorVcf, Fallos) {
    DirectorioTemporal dir;
    EscribirFichero(dir / "singt.vcf", TextoVcf({"x"}, {"1\t1\tb\tA\tG\t.\t.\t.\tDP\t3"}, false));
    EscribirFichero(dir / "basura.vcf", "this is not a variant file\n");
    // The first record is good and the second has one genotype for two samples, so the message
    // must name record 2, counted from 1.
    EscribirFichero(dir / "roto.vcf", TextoVcf({"x", "y"}, {"1\t1\tb\tA\tG\t.\t.\t.\tGT\t0/1\t1/1",
                                                          "1\t5\tc\tA\tG\t.\t.\t.\tGT\t0/1"}));
    CrearDirectorio(dir / "carpeta.vcf");
    struct Caso {
        const char* fichero;
        const char* mensaje;
    };
    for (const Caso& c : {Caso{"singt.vcf", "declares no FORMAT field GT"}, Caso{"basura.vcf", "basura.vcf: "},
                          Caso{"nada.vcf", "cannot open genotype file"}, Caso{"carpeta.vcf", "is a directory"},
                          Caso{"roto.vcf", "roto.vcf: htslib cannot read record 2"}}) {
        // Reading to the end is part of the call, since a broken record can show up after the file
        // has been opened and its header accepted.
        const std::string msg = Fallo([&] {
            LectorVcf l(dir / c.fichero);
            LeerTodas(l);
        });
        EXPECT_NE(msg.find(c.mensaje), std::string::npos) << c.fichero << ": " << msg;
    }
}
