// `trvx import` against inputs a new user may hand it by mistake: a
// directory, a named pipe, a device that never ends, a file without line
// ends, strata that multiply the memory, a variant file that changes while it
// is read. Each is refused naming the file and the reason, and leaves neither
// the run directory nor its temporary beside it.
//
// The runs get a limit on their address space (but under the address
// sanitizer, which cannot run under one) and an alarm, so that the old
// behaviour fails its test instead of filling the memory or waiting forever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "Limitado.h"
#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "importar/LectorBed.h"
#include "importar/LectorVcf.h"

namespace ap = trvx::apoyo;
namespace fs = std::filesystem;

namespace {

// The names in `dir`, for the check that a failed import left nothing.
std::vector<std::string> Nombres(const std::string& dir) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

// A binary set of 40 individuals (20 cases, 20 controls) and 6 variants,
// with a phenotype, a cluster, a filter-controls and a variant-list file
// that an import accepts.
struct Conjunto {
    ap::DirectorioTemporal dir;
    Conjunto() {
        std::mt19937_64 azar(5);
        const ap::Matriz m = ap::MatrizAleatoria(azar, 6, 40);
        std::vector<ap::FilaFam> fam;
        std::string pheno = "FID IID P\n", within, lista;
        for (int i = 0; i < 40; ++i) {
            const std::string iid = "i" + std::to_string(i);
            fam.push_back({"f", iid, i % 2 ? "2" : "1"});
            pheno += "f " + iid + (i % 2 ? " 2\n" : " 1\n");
            within += "f " + iid + (i < 20 ? " A\n" : " B\n");
        }
        ap::EscribirConjuntoPlink(dir / "d", m, fam);
        ap::EscribirFichero(dir / "pheno.txt", pheno);
        ap::EscribirFichero(dir / "within.txt", within);
        ap::EscribirFichero(dir / "cf.txt", "f i0\nf i22\n");
        ap::EscribirFichero(dir / "lista.txt", "rs1\nrs4\n");
    }
    // Runs the import into `run` with `extra` options, with `memoria` bytes
    // of address space (none under the address sanitizer).
    ap::Ejecucion Importar(std::vector<std::string> extra, std::uint64_t memoria = 256 * ap::kMiB) const {
        std::vector<std::string> args = {"import", "--out", "run", "--workers", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        ap::Limites l;
        l.memoria = ap::kConAsan ? 0 : memoria;
        return ap::EjecutarTrvxLimitado(dir.Ruta(), args, l);
    }
    // A failed import: status 1, `detalle` on standard error (never the
    // library's bare text of an allocation failure), and the directory as
    // it was before.
    void ComprobarFallo(const ap::Ejecucion& e, const std::vector<std::string>& antes,
                        const std::string& detalle) const {
        EXPECT_EQ(e.estado, 1) << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find(detalle), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(e.errorEstandar.find("bad_alloc"), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(Nombres(dir.Ruta()), antes) << "the import left something";
    }
};

}  // namespace

TEST(ImportarRecursos, InputsThatAreNoReadableTables) {
    struct Caso {
        const char* fichero;             // in the set's directory
        std::vector<std::string> extra;  // options beside --out (the data, side files)
        ap::Estorbo tipo;
        std::string detalle;
    };
    const std::vector<std::string> plink = {"--bfile", "d"};
    auto con = [&](std::vector<std::string> mas) {
        std::vector<std::string> r = plink;
        r.insert(r.end(), mas.begin(), mas.end());
        return r;
    };
    const std::string largo = "line 1: longer than " + std::to_string(trvx::kMaxLineaTabla) + " characters";
    const Caso casos[] = {
        {"pheno.txt", con({"--pheno", "pheno.txt"}), ap::Estorbo::kTuberia,
         "phenotype file pheno.txt: is not a regular file"},
        {"pheno.txt", con({"--pheno", "pheno.txt"}), ap::Estorbo::kDispositivo,
         "phenotype file pheno.txt: is not a regular file"},
        {"pheno.txt", con({"--pheno", "pheno.txt"}), ap::Estorbo::kSinFinDeLinea, "pheno.txt " + largo},
        {"pheno.txt", con({"--pheno", "pheno.txt"}), ap::Estorbo::kDirectorio,
         "phenotype file pheno.txt: is a directory"},
        {"within.txt", con({"--within", "within.txt"}), ap::Estorbo::kTuberia,
         "cluster file within.txt: is not a regular file"},
        {"within.txt", con({"--within", "within.txt"}), ap::Estorbo::kSinFinDeLinea, "within.txt " + largo},
        {"cf.txt", con({"--filter-controls", "cf.txt"}), ap::Estorbo::kDispositivo,
         "filter-controls file cf.txt: is not a regular file"},
        {"cf.txt", con({"--filter-controls", "cf.txt"}), ap::Estorbo::kSinFinDeLinea, "cf.txt " + largo},
        {"lista.txt", con({"--extract", "lista.txt"}), ap::Estorbo::kTuberia,
         "variant list lista.txt: is not a regular file"},
        {"lista.txt", con({"--extract", "lista.txt"}), ap::Estorbo::kSinFinDeLinea, "lista.txt " + largo},
        {"d.fam", plink, ap::Estorbo::kTuberia, "individual file d.fam: is not a regular file"},
        {"d.fam", plink, ap::Estorbo::kSinFinDeLinea, "d.fam " + largo},
        {"d.bim", plink, ap::Estorbo::kDispositivo, "variant file d.bim: is not a regular file"},
        {"d.bim", plink, ap::Estorbo::kSinFinDeLinea, "d.bim " + largo},
        {"d.bed", plink, ap::Estorbo::kTuberia, "genotype file d.bed: is not a regular file"},
        {"d.bed", plink, ap::Estorbo::kDirectorio, "genotype file d.bed: is a directory"},
        {"x.vcf",
         {"--vcf", "x.vcf", "--pheno", "pheno.txt"},
         ap::Estorbo::kTuberia,
         "genotype file x.vcf: is not a regular file"},
        {"x.vcf",
         {"--vcf", "x.vcf", "--pheno", "pheno.txt"},
         ap::Estorbo::kDispositivo,
         "genotype file x.vcf: is not a regular file"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " kind " + std::to_string(static_cast<int>(c.tipo)));
        Conjunto s;
        ap::ColocarEstorbo(s.dir / c.fichero, c.tipo, trvx::kMaxLineaTabla + 1);
        const auto antes = Nombres(s.dir.Ruta());
        s.ComprobarFallo(s.Importar(c.extra), antes, c.detalle);
    }
}

// One large stratum beside many small ones: every study file's line is as
// long as the large stratum's group, so the lines and buffers of the study
// files multiply. The need is told before anything is written.
TEST(ImportarRecursos, ManyStrataBesideALargeOneAreCheckedBeforeWriting) {
    SALTAR_CON_ASAN();
    constexpr int kGrande = 40000, kPequenos = 1300;
    Conjunto s;
    std::vector<ap::FilaFam> fam;
    std::string within;
    for (int i = 0; i < kGrande; ++i) {
        fam.push_back({"g", "g" + std::to_string(i), i % 2 ? "2" : "1"});
        within += "g g" + std::to_string(i) + " grande\n";
    }
    for (int k = 0; k < kPequenos; ++k)
        for (const char* f : {"2", "1"}) {
            const std::string iid = "p" + std::to_string(k) + "_" + f;
            fam.push_back({"p", iid, f});
            within += "p " + iid + " c" + std::to_string(k) + "\n";
        }
    ap::EscribirConjuntoPlink(s.dir / "m", {std::string(fam.size(), '1')}, fam);
    ap::EscribirFichero(s.dir / "w.txt", within);
    const auto antes = Nombres(s.dir.Ruta());
    // About 220 MB of lines and buffers.
    const ap::Ejecucion e = s.Importar({"--bfile", "m", "--within", "w.txt"}, 128 * ap::kMiB);
    s.ComprobarFallo(e, antes,
                     "the study files of 1301 studies (2602 files; a line of every study is as long as the largest "
                     "study's group: 20000 cases, 20000 controls) need ");
    EXPECT_NE(e.errorEstandar.find("bytes this process may use (limit on address space)"), std::string::npos)
        << e.errorEstandar;
}

// The .bim is read twice: counted (and the .bed checked against the count),
// then read beside the .bed. One that lost lines in between is refused, not
// taken as the end of the data.
TEST(LectorBed, ABimThatShrinksWhileReadIsRefused) {
    Conjunto s;
    trvx::LectorBed lector(s.dir / "d");
    ap::EscribirFichero(s.dir / "d.bim", "1\trs1\t0\t1001\tA\tG\n1\trs2\t0\t1002\tA\tG\n");
    trvx::Variante v;
    int leidas = 0;
    try {
        while (lector.Siguiente(v)) ++leidas;
        ADD_FAILURE() << "the shortened .bim passed for the end of the data after " << leidas << " variants";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_EQ(leidas, 2);
        EXPECT_NE(std::string(e.detalle()).find("d.bim: ends after 2 of its 6 variants"), std::string::npos)
            << e.detalle();
    }
}

// SIGTERM or SIGINT while the variants are written: the import ends with
// status 1 saying so, and removes its temporary directory.
TEST(ImportarRecursos, AStoppedImportLeavesNothingBehind) {
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(senal));
        ap::DirectorioTemporal dir;
        // Enough variants that writing them takes a while.
        constexpr int kVariantes = 20000, kIndividuos = 200;
        std::vector<ap::FilaFam> fam;
        for (int i = 0; i < kIndividuos; ++i) fam.push_back({"f", "i" + std::to_string(i), i % 2 ? "2" : "1"});
        ap::EscribirConjuntoPlink(dir / "d", ap::Matriz(kVariantes, std::string(kIndividuos, '2')), fam);
        const auto antes = Nombres(dir.Ruta());
        const std::string err = dir / "err.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fe < 0 || ::dup2(fe, 2) < 0 || ::chdir(dir.Ruta().c_str()) != 0) ::_exit(126);
            ::alarm(30);
            ::execl(TRVX_BINARIO, "trvx", "import", "--bfile", "d", "--out", "run", "--workers", "1",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        // The temporary directory appears once the signals are watched.
        bool visto = false;
        for (int i = 0; i < 20000 && !visto; ++i) {
            for (const std::string& n : Nombres(dir.Ruta())) visto = visto || n.rfind(".run.importing-", 0) == 0;
            if (!visto) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ::kill(pid, senal);
        int estado = 0;
        ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
        EXPECT_TRUE(visto) << "no temporary directory was seen";
        ASSERT_TRUE(WIFEXITED(estado)) << "ended by signal " << WTERMSIG(estado);
        EXPECT_EQ(WEXITSTATUS(estado), 1);
        const std::string texto = ap::LeerFichero(err);
        EXPECT_NE(texto.find(std::string("stopped by ") + strsignal(senal) + "; run was not written"),
                  std::string::npos)
            << texto;
        ::unlink(err.c_str());
        EXPECT_EQ(Nombres(dir.Ruta()), antes);
    }
}

// A BCF declares the length of its header text before it, and htslib
// allocates that much before reading: a length beyond what the file holds,
// plain or compressed, is refused by name instead of asking for gigabytes
// on the strength of a few bytes.
TEST(LectorVcf, ABcfHeaderLongerThanItsFileIsRefused) {
    ap::DirectorioTemporal dir;
    // "BCF" 2.2, a header of 2^32 - 1 bytes, then 32 bytes.
    const std::string bcf = std::string("BCF\x02\x02", 5) + std::string(32, '\xff') + ".`";
    ap::EscribirFichero(dir / "x.bcf", bcf);
    ap::ComprimirBgzf(dir / "x.bcf", dir / "x.bcf.gz");
    for (const char* nombre : {"x.bcf", "x.bcf.gz"}) {
        SCOPED_TRACE(nombre);
        try {
            trvx::LectorVcf lector(dir / nombre);
            ADD_FAILURE() << "no error";
        } catch (const trvx::ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find(dir / nombre + ": the BCF header declares 4294967295 bytes of text"),
                      std::string::npos)
                << e.detalle();
        }
    }
}

// A compressed VCF or BCF cut at a block boundary reads as a shorter file
// (htslib only warns): it is refused for its missing end-of-file block
// instead of giving the variants before the cut as the whole data.
TEST(LectorVcf, ACompressedFileCutAtABlockIsRefused) {
    ap::DirectorioTemporal dir;
    constexpr int kRegistros = 3000, kMuestras = 40;
    std::string t =
        "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int i = 0; i < kMuestras; ++i) t += "\ts" + std::to_string(i);
    t += "\n";
    std::mt19937_64 azar(9);
    const char* const gt[3] = {"0/0", "0/1", "1/1"};
    for (int v = 1; v <= kRegistros; ++v) {
        t += "1\t" + std::to_string(v) + "\tm" + std::to_string(v) + "\tA\tG\t.\t.\t.\tGT";
        for (int i = 0; i < kMuestras; ++i) t += std::string("\t") + gt[azar() % 3];
        t += "\n";
    }
    ap::EscribirFichero(dir / "a.vcf", t);
    ap::ComprimirBgzf(dir / "a.vcf", dir / "a.vcf.gz");
    ap::ConvertirABcf(dir / "a.vcf", dir / "a.bcf");
    for (const char* nombre : {"a.vcf.gz", "a.bcf"}) {
        SCOPED_TRACE(nombre);
        long long registros = 0;
        {
            trvx::LectorVcf entero(dir / nombre);
            trvx::Variante v;
            while (entero.Siguiente(v)) ++registros;
        }
        EXPECT_EQ(registros, kRegistros);
        // Blocks: 18 bytes of header, whose last two hold the block's size - 1.
        const std::string datos = ap::LeerFichero(dir / nombre);
        std::vector<std::size_t> inicios;
        for (std::size_t p = 0; p + 18 <= datos.size();) {
            inicios.push_back(p);
            p += (static_cast<unsigned char>(datos[p + 16]) | static_cast<unsigned char>(datos[p + 17]) << 8) + 1u;
        }
        ASSERT_GE(inicios.size(), 4u) << "too few blocks to cut";
        // Without the last block of data and the end-of-file block.
        const std::string cortado = dir / (std::string("cortado-") + nombre);
        ap::EscribirFichero(cortado, datos.substr(0, inicios[inicios.size() - 2]));
        try {
            trvx::LectorVcf lector(cortado);
            trvx::Variante v;
            long long leidos = 0;
            while (lector.Siguiente(v)) ++leidos;
            ADD_FAILURE() << "the cut file gave " << leidos << " of " << kRegistros << " records as the whole data";
        } catch (const trvx::ErrorFatal& e) {
            EXPECT_NE(std::string(e.detalle()).find("has no end-of-file block; it is truncated"), std::string::npos)
                << e.detalle();
        }
    }
}

// A cluster file that names no individual of the data (empty, or of other
// individuals) leaves no study: refused by name, where it once divided by
// the number of study files, zero, and died of the arithmetic fault.
TEST(ImportarRecursos, AClusterFileThatNamesNoIndividualIsRefused) {
    for (const char* texto : {"", "\n\n", "x y A\nz w B\n"}) {
        SCOPED_TRACE(texto);
        Conjunto s;
        ap::EscribirFichero(s.dir / "within.txt", texto);
        const auto antes = Nombres(s.dir.Ruta());
        s.ComprobarFallo(s.Importar({"--bfile", "d", "--within", "within.txt"}), antes,
                         "within.txt: names no individual of d.fam; there is no study");
    }
}
