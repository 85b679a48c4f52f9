/*
 * Turns a VCF or BCF into a list of samples and a stream of biallelic variants with one genotype
 * code per sample. The constructor checks the file, reads the header and fills the sample list;
 * each call of Siguiente then loads the next usable record and has CodificarGenotipos turn its GT
 * values into codes. Both work on the one record and buffer held in Recursos. The counters grow as
 * records are read, so Omitidas and Descripcion give final figures only once Siguiente has
 * returned false.
 */
#include "importar/LectorVcf.h"

#include <cstdint>
#include <cstdlib>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>
#include <memory>
#include <sys/stat.h>
#include <unordered_set>

#include "control/ErrorFatal.h"
#include "importar/LectorColumnas.h"

namespace trvx {

struct LectorVcf::Recursos {
    struct CerrarHts {
        void operator()(htsFile* f) const { hts_close(f); }
    };
    struct LiberarCabecera {
        void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
    };
    struct LiberarRegistro {
        void operator()(bcf1_t* b) const { bcf_destroy(b); }
    };
    struct Liberar {
        void operator()(std::int32_t* p) const { std::free(p); }
    };
    std::unique_ptr<htsFile, CerrarHts> fichero;
    std::unique_ptr<bcf_hdr_t, LiberarCabecera> cabecera;
    std::unique_ptr<bcf1_t, LiberarRegistro> registro;
    std::unique_ptr<std::int32_t, Liberar> gt;  // grown by htslib
    // Capacity of gt in int32 values, not bytes. htslib compares it with what a record needs
    // before it reallocates, so it must change only together with gt.
    int capacidadGt = 0;
};

namespace {

// A BCF opens with "BCF", two version bytes and the length of the header
// text, which htslib allocates before it reads a byte of it. A length the
// file cannot hold (more than its bytes, or when compressed more than
// deflate can expand them to, at most 1032-fold) is refused here, so that a
// few bytes never make the reader ask for gigabytes.
void ComprobarLongitudCabeceraBcf(const std::string& ruta) {
    struct stat st {};
    if (::stat(ruta.c_str(), &st) != 0) return;  // htslib tells what is wrong
    struct CerrarBgzf {
        void operator()(BGZF* z) const { bgzf_close(z); }
    };
    const std::unique_ptr<BGZF, CerrarBgzf> z(bgzf_open(ruta.c_str(), "r"));
    unsigned char b[9];
    if (!z || bgzf_read(z.get(), b, sizeof b) != static_cast<ssize_t>(sizeof b) || b[0] != 'B' || b[1] != 'C' ||
        b[2] != 'F')
        return;
    // The length is little-endian in bytes 5 to 8: 00 01 00 00 is 256.
    const std::uint64_t declarada = std::uint64_t{b[5]} | std::uint64_t{b[6]} << 8 | std::uint64_t{b[7]} << 16 |
                                    std::uint64_t{b[8]} << 24;
    const std::uint64_t bytes = static_cast<std::uint64_t>(st.st_size);
    // An uncompressed file of 109 bytes leaves 100 for the text. Nine bytes were just read from
    // it, so the subtraction does not go below zero.
    const std::uint64_t cabe = z->is_compressed ? bytes * 1032 : bytes - sizeof b;
    if (declarada > cabe)
        throw ErrorFatal("", ruta + ": the BCF header declares " + std::to_string(declarada) +
                                 " bytes of text, more than the file of " + std::to_string(bytes) + " bytes holds");
}

}  // namespace

LectorVcf::LectorVcf(const std::string& ruta) : ruta_(ruta), r_(std::make_unique<Recursos>()) {
    ComprobarFichero(ruta, "genotype file");
    r_->fichero.reset(hts_open(ruta.c_str(), "r"));
    if (!r_->fichero) throw ErrorFatal("", ruta + ": htslib cannot open it as VCF or BCF");
    if (hts_get_format(r_->fichero.get())->category != variant_data)
        throw ErrorFatal("", ruta + ": not a VCF or BCF file");
    // A compressed file cut at a block boundary reads as a shorter file;
    // only its missing end-of-file block tells.
    if (hts_check_EOF(r_->fichero.get()) == 0)
        throw ErrorFatal("", ruta + ": the compressed file has no end-of-file block; it is truncated");
    if (hts_get_format(r_->fichero.get())->format == bcf) ComprobarLongitudCabeceraBcf(ruta);
    r_->cabecera.reset(bcf_hdr_read(r_->fichero.get()));
    if (!r_->cabecera) throw ErrorFatal("", ruta + ": htslib cannot read the header");
    const bcf_hdr_t* h = r_->cabecera.get();
    // FILTER, INFO and FORMAT share one id dictionary, so finding the name GT is not enough; it
    // must be declared as FORMAT.
    const int idGt = bcf_hdr_id2int(h, BCF_DT_ID, "GT");
    if (!bcf_hdr_idinfo_exists(h, BCF_HL_FMT, idGt))
        throw ErrorFatal("", ruta + ": the header declares no FORMAT field GT (genotypes)");
    const int n = bcf_hdr_nsamples(h);
    if (n < 1) throw ErrorFatal("", ruta + ": no samples");
    std::unordered_set<std::string> vistos;
    for (int i = 0; i < n; ++i) {
        std::string iid = h->samples[i];
        if (!vistos.insert(iid).second) throw ErrorFatal("", ruta + ": sample " + iid + " appears twice");
        individuos_.push_back(Individuo{"", std::move(iid), ""});
    }
    r_->registro.reset(bcf_init());
    if (!r_->registro) throw ErrorFatal("", ruta + ": out of memory");
}

LectorVcf::~LectorVcf() = default;

bool LectorVcf::Siguiente(Variante& v) {
    bcf_hdr_t* h = r_->cabecera.get();
    bcf1_t* rec = r_->registro.get();
    for (;;) {
        // -1 is the normal end of the file and anything lower a failure; errcode marks a record
        // that was read but is malformed. leidos_ does not count this record yet, hence the + 1 in
        // the message.
        const int e = bcf_read(r_->fichero.get(), h, rec);
        if (e == -1) return false;
        if (e < -1 || rec->errcode)
            throw ErrorFatal("", ruta_ + ": htslib cannot read record " + std::to_string(leidos_ + 1));
        ++leidos_;
        if (bcf_unpack(rec, BCF_UN_STR) < 0)
            throw ErrorFatal("", ruta_ + ": htslib cannot read record " + std::to_string(leidos_));
        // The count includes the reference, so a record with no ALT (1) is skipped as well as one
        // with two ALTs (3).
        if (rec->n_allele != 2) {
            ++noBialelicos_;
            continue;
        }
        break;
    }
    const char* chr = bcf_hdr_id2name(h, rec->rid);
    v.chr = chr ? chr : ".";
    v.pos = std::to_string(static_cast<long long>(rec->pos) + 1);
    v.id = rec->d.id ? rec->d.id : ".";
    v.alelo1 = rec->d.allele[0];
    v.alelo2 = rec->d.allele[1];
    CodificarGenotipos(v);
    return true;
}

void LectorVcf::CodificarGenotipos(Variante& v) {
    const std::size_t n = individuos_.size();
    // v is reused between calls, so the previous variant's codes are cleared; samples passed over
    // below keep '0'.
    v.codigos.assign(n, '0');
    // htslib may reallocate the buffer and change the pointer, so ownership is given up for the
    // call and taken back right after it, before any return.
    std::int32_t* gt = r_->gt.release();
    const int ngt = bcf_get_genotypes(r_->cabecera.get(), r_->registro.get(), &gt, &r_->capacidadGt);
    r_->gt.reset(gt);
    if (ngt <= 0) {
        ++sinGt_;
        return;
    }
    // ngt counts the values of all samples: 6 values for 3 samples is ploidy 2. The constructor
    // refuses n = 0.
    const std::size_t ploidia = static_cast<std::size_t>(ngt) / n;
    if (ploidia < 2) return;  // haploid calls only
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t* p = gt + i * ploidia;
        // Samples with fewer alleles than the record's widest are padded with vector_end, so a
        // haploid call among diploid ones stays '0'.
        if (p[0] == bcf_int32_vector_end || p[1] == bcf_int32_vector_end) continue;
        if (ploidia > 2 && p[2] != bcf_int32_vector_end) continue;  // more than two alleles called
        if (bcf_gt_is_missing(p[0]) || bcf_gt_is_missing(p[1])) continue;
        const int a = bcf_gt_allele(p[0]);
        const int b = bcf_gt_allele(p[1]);
        if (a < 0 || a > 1 || b < 0 || b > 1) continue;
        // The tests above keep a + b within 0 to 2. GT 0|1 is stored as 2 and 5, which gives
        // alleles 0 and 1 and code '2'.
        v.codigos[i] = static_cast<char>('1' + a + b);
    }
}

std::vector<std::pair<std::string, long long>> LectorVcf::Omitidas() const {
    return {{"not biallelic", noBialelicos_}};
}

std::vector<std::string> LectorVcf::Descripcion() const {
    std::vector<std::string> d{ruta_ + ": " + std::to_string(individuos_.size()) + " samples, " +
                               std::to_string(leidos_) + " records"};
    if (sinGt_ > 0) d.push_back(ruta_ + ": " + std::to_string(sinGt_) + " biallelic records without GT (all missing)");
    return d;
}

}  // namespace trvx
