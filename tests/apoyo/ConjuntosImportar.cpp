/*
 * Turns in-memory genotype codes into a PLINK binary set, and rewrites text files as BGZF or BCF
 * through htslib, to give import tests their input. The PLINK side packs the matrix into bytes and
 * writes the variant and individual tables to match it. The htslib side treats closing the output
 * as part of writing, so an error that only shows up on close is also thrown.
 */
#include "ConjuntosImportar.h"

#include <htslib/bgzf.h>
#include <htslib/vcf.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/types.h>

namespace trvx::apoyo {

std::string EmpaquetarBed(const Matriz& codigos, std::size_t individuos) {
    // The third byte declares variant-major order, which is why the loops below finish one variant
    // before starting the next.
    std::string bed = "\x6c\x1b\x01";
    for (const auto& fila : codigos)
        for (std::size_t b = 0; b < individuos; b += 4) {
            unsigned byte = 0;
            for (std::size_t i = 0; i < 4 && b + i < individuos; ++i) {
                // Study-file code to the two-bit value of the .bed.
                const char c = fila[b + i];
                // The first individual takes the lowest two bits. Codes 1, 2, 3, 0 become 0, 2, 3,
                // 1 and pack to 0 + 8 + 48 + 64 = 120. Any other character counts as missing, and
                // unused high bits of a last, partial byte stay 0.
                const unsigned dosBits = c == '1' ? 0 : c == '2' ? 2 : c == '3' ? 3 : 1;
                byte |= dosBits << (2 * i);
            }
            bed += static_cast<char>(byte);
        }
    return bed;
}

void EscribirConjuntoPlink(const std::string& prefijo, const Matriz& codigos, const std::vector<FilaFam>& fam) {
    // The number of individuals comes from `fam`, so every row of `codigos` needs at least that
    // many characters.
    EscribirFichero(prefijo + ".bed", EmpaquetarBed(codigos, fam.size()));
    std::string bim, texto;
    for (std::size_t v = 1; v <= codigos.size(); ++v)
        bim += "1\trs" + std::to_string(v) + "\t0\t" + std::to_string(1000 + v) + "\tA\tG\n";
    EscribirFichero(prefijo + ".bim", bim);
    for (const auto& f : fam) texto += f.fid + " " + f.iid + " 0 0 1 " + f.fenotipo + "\n";
    EscribirFichero(prefijo + ".fam", texto);
}

void ComprimirBgzf(const std::string& origen, const std::string& destino) {
    const std::string texto = LeerFichero(origen);
    BGZF* f = bgzf_open(destino.c_str(), "w");
    if (!f) throw std::runtime_error("cannot create " + destino);
    const bool bien = bgzf_write(f, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    // The close comes first in the condition so that it runs even after a short write; it also
    // flushes the data still buffered.
    if (bgzf_close(f) != 0 || !bien) throw std::runtime_error("cannot write " + destino);
}

void ConvertirABcf(const std::string& origen, const std::string& destino) {
    htsFile* in = hts_open(origen.c_str(), "r");
    htsFile* out = hts_open(destino.c_str(), "wb");
    bcf_hdr_t* h = in ? bcf_hdr_read(in) : nullptr;
    bcf1_t* rec = bcf_init();
    // The short circuit keeps a failed open or header read from reaching the write, and the header
    // has to precede the records.
    bool bien = in && out && h && bcf_hdr_write(out, h) == 0;
    while (bien && bcf_read(in, h, rec) == 0) bien = bcf_write(out, h, rec) == 0;
    bcf_destroy(rec);
    if (h) bcf_hdr_destroy(h);
    if (in) hts_close(in);
    if (out && hts_close(out) != 0) bien = false;
    if (!bien) throw std::runtime_error("cannot convert " + origen + " to BCF");
}

}  // namespace trvx::apoyo
