/*
 * Streams the variants of a PLINK 1 binary set. The constructor loads the individuals, counts the
 * .bim rows and uses both numbers to check the size of the .bed, then reopens the .bim from its
 * start. Each call to Siguiente takes one .bim row and one block of the .bed, so the two files
 * advance in step and leidas_ counts the pairs. Genotype bytes are expanded through a table built
 * at compile time.
 */
#include "importar/LectorBed.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unordered_map>

#include "control/ErrorFatal.h"
#include "control/Memoria.h"

namespace trvx {

namespace {

// Indexed by the two-bit value of the .bed.
constexpr char kCodigoDeDosBits[4] = {'1', '0', '2', '3'};

// Byte 0xE4 is 11 10 01 00 in binary; read from the lowest pair up it gives the values 0, 1, 2, 3
// and so the codes "1023".
constexpr TablaBytesBed ConstruirTabla() {
    TablaBytesBed t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 4; ++i) t[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)] =
            kCodigoDeDosBits[(b >> (2 * i)) & 3];
    return t;
}

constexpr TablaBytesBed kTablaBed = ConstruirTabla();

}  // namespace

const TablaBytesBed& TablaBed() { return kTablaBed; }

LectorBed::LectorBed(const std::string& prefijo) : prefijo_(prefijo) {
    // The order matters: ComprobarBed needs the number of individuals from the .fam and of
    // variants from the .bim, and it sets bytesPorVariante_, which sizes the block below.
    LeerFam();
    ContarBim();
    ComprobarBed();
    bim_ = std::make_unique<LectorColumnas>(prefijo_ + ".bim", "variant file");
    bloque_.resize(bytesPorVariante_);
}

void LectorBed::LeerFam() {
    LectorColumnas fam(prefijo_ + ".fam", "individual file");
    std::unordered_map<std::string, std::int64_t> vistas;
    std::vector<std::string_view> c;
    while (fam.Siguiente(c)) {
        fam.ExigirColumnas(c, 6);
        try {
            // Only the first, second and sixth columns are kept: FID, IID and phenotype.
            Individuo ind{std::string(c[0]), std::string(c[1]), std::string(c[5])};
            const auto [it, nueva] = vistas.emplace(ind.iid, fam.Linea());
            if (!nueva)
                fam.Fallar("IID " + ind.iid + " appears again (first on line " + std::to_string(it->second) + ")");
            individuos_.push_back(std::move(ind));
        } catch (const std::bad_alloc&) {
            // Each individual is held in the list and in the table of IIDs,
            // whose storage doubles as it grows.
            fam.FaltaMemoriaFilas(
                MultiplicarSaturado(individuos_.size() + 1, 2 * (sizeof(Individuo) + sizeof(std::string))));
        }
    }
    if (individuos_.empty()) throw ErrorFatal("", prefijo_ + ".fam: no individuals");
}

void LectorBed::ContarBim() {
    LectorColumnas bim(prefijo_ + ".bim", "variant file");
    std::vector<std::string_view> c;
    while (bim.Siguiente(c)) {
        // Checking each row here reports a short one before any variant is given out.
        bim.ExigirColumnas(c, 6);
        ++numVariantes_;
    }
}

void LectorBed::ComprobarBed() {
    const std::string ruta = prefijo_ + ".bed";
    ComprobarFichero(ruta, "genotype file");
    bed_.reset(std::fopen(ruta.c_str(), "rb"));
    if (!bed_) throw ErrorFatal("", "cannot open genotype file " + ruta + ": " + std::strerror(errno));
    struct stat st {};
    // Taken from the open file rather than the path, so the size belongs to the file that will be
    // read.
    if (::fstat(fileno(bed_.get()), &st) != 0)
        throw ErrorFatal("", "cannot read genotype file " + ruta + ": " + std::strerror(errno));
    unsigned char magia[3] = {0, 0, 0};
    // Reading the three bytes also leaves the file at the first variant block, where Siguiente
    // starts without a seek.
    const std::size_t n = std::fread(magia, 1, 3, bed_.get());
    if (n < 3 || magia[0] != 0x6c || magia[1] != 0x1b || magia[2] != 0x01)
        throw ErrorFatal("", ruta + ": not a variant-major PLINK .bed (its first bytes must be 6c 1b 01)");
    // Rounded up to whole bytes: 5 individuals take (5 + 3) / 4 = 2 bytes, so 10 variants need a
    // file of 3 + 10 x 2 = 23 bytes.
    bytesPorVariante_ = (individuos_.size() + 3) / 4;
    std::uint64_t esperado = 0;
    // The size must match exactly, neither shorter nor longer. The overflow checks keep a wrapped
    // product from matching by chance.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(numVariantes_), bytesPorVariante_, &esperado) ||
        __builtin_add_overflow(esperado, std::uint64_t{3}, &esperado) ||
        static_cast<std::uint64_t>(st.st_size) != esperado)
        throw ErrorFatal("", ruta + ": " + std::to_string(st.st_size) + " bytes, but " +
                                 std::to_string(numVariantes_) + " variants of " +
                                 std::to_string(individuos_.size()) + " individuals need 3 + " +
                                 std::to_string(numVariantes_) + " x " + std::to_string(bytesPorVariante_) +
                                 " bytes");
}

bool LectorBed::Siguiente(Variante& v) {
    // The count from the constructor decides the end, so rows added to the .bim later are not
    // read.
    if (leidas_ == numVariantes_) return false;
    std::vector<std::string_view>& c = campos_;
    // The .bim was checked row by row; a file changed since then is refused.
    if (!bim_->Siguiente(c))
        throw ErrorFatal("", prefijo_ + ".bim: ends after " + std::to_string(leidas_) + " of its " +
                                 std::to_string(numVariantes_) + " variants; it changed while it was read");
    bim_->ExigirColumnas(c, 6);
    v.chr = c[0];
    v.id = c[1];
    // The third column, c[2], is the genetic distance and is not used.
    v.pos = c[3];
    v.alelo1 = c[4];
    v.alelo2 = c[5];
    if (std::fread(bloque_.data(), 1, bytesPorVariante_, bed_.get()) != bytesPorVariante_)
        throw ErrorFatal("", prefijo_ + ".bed: cannot read variant " + std::to_string(leidas_ + 1) + ": " +
                                 (std::ferror(bed_.get()) ? std::strerror(errno) : "file ended early"));
    // Decoded in whole bytes, then cut to the individuals (the last byte's
    // padding bits are dropped); the storage is kept between variants.
    v.codigos.resize(bytesPorVariante_ * 4);
    char* d = v.codigos.data();
    for (const unsigned char b : bloque_) {
        std::memcpy(d, kTablaBed[b].data(), 4);
        d += 4;
    }
    v.codigos.resize(individuos_.size());
    ++leidas_;
    return true;
}

std::vector<std::string> LectorBed::Descripcion() const {
    // The .bed size is recomputed from the counts; ComprobarBed has already found it equal to the
    // size of the file.
    return {prefijo_ + ".fam: " + std::to_string(individuos_.size()) + " individuals",
            prefijo_ + ".bim: " + std::to_string(numVariantes_) + " variants",
            prefijo_ + ".bed: " + std::to_string(3 + numVariantes_ * static_cast<std::int64_t>(bytesPorVariante_)) +
                " bytes, variant-major"};
}

}  // namespace trvx
