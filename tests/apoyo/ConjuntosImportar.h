#pragma once
// Support for the tests of `trvx import`: PLINK binary sets packed from a
// matrix of study-file codes, VCF compressed or turned into BCF through
// htslib, and running trvx with arguments.
#include <string>
#include <vector>

#include "Apoyo.h"

namespace trvx::apoyo {

struct FilaFam {
    std::string fid, iid, fenotipo;
};

// The .bed bytes of `codigos` (codigos[v][i]: '1' homozygous for the first
// allele, '2' heterozygous, '3' homozygous for the second, '0' missing) for
// `individuos` individuals: the magic, then ceil(n/4) bytes per variant.
std::string EmpaquetarBed(const Matriz& codigos, std::size_t individuos);

// PREFIX.bed/.bim/.fam; variant v is "rs<v>" on chromosome 1 at 1000 + v,
// alleles A (first) and G (second).
void EscribirConjuntoPlink(const std::string& prefijo, const Matriz& codigos, const std::vector<FilaFam>& fam);

// bgzip-compresses `origen` into `destino` through htslib.
void ComprimirBgzf(const std::string& origen, const std::string& destino);
// Reads a VCF and writes it as compressed BCF through htslib.
void ConvertirABcf(const std::string& origen, const std::string& destino);

}  // namespace trvx::apoyo
