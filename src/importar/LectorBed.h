#pragma once
// PLINK 1 binary sets: PREFIX.fam (individuals), PREFIX.bim (variants) and
// PREFIX.bed (genotypes, variant-major).
//
// The .bed starts with 0x6c 0x1b 0x01 and then holds, per variant of the
// .bim, ceil(n/4) bytes; individual i is in bits 2(i mod 4) and up of byte
// i/4. The two-bit value 0 is homozygous for the .bim's fifth-column allele
// (code '1'), 2 heterozygous ('2'), 3 homozygous for the sixth-column allele
// ('3'), 1 missing ('0'). Bytes are decoded through a 256-entry table, four
// individuals at a time.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "importar/LectorColumnas.h"
#include "importar/LectorVariantes.h"

namespace trvx {

// Codes of the four individuals of one .bed byte, lowest bits first.
using TablaBytesBed = std::array<std::array<char, 4>, 256>;
const TablaBytesBed& TablaBed();

class LectorBed : public LectorVariantes {
public:
    // Reads the .fam, checks every .bim row and the size and magic of the
    // .bed; throws ErrorFatal naming the file (and line) on any fault.
    explicit LectorBed(const std::string& prefijo);
    const std::vector<Individuo>& Individuos() const override { return individuos_; }
    bool Siguiente(Variante& v) override;
    std::vector<std::string> Descripcion() const override;

private:
    void LeerFam();
    void ContarBim();
    void ComprobarBed();

    struct Cierre {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string prefijo_;
    std::vector<Individuo> individuos_;
    std::int64_t numVariantes_ = 0;
    std::int64_t leidas_ = 0;
    std::size_t bytesPorVariante_ = 0;
    std::unique_ptr<LectorColumnas> bim_;
    std::unique_ptr<std::FILE, Cierre> bed_;
    std::vector<unsigned char> bloque_;
    std::vector<std::string_view> campos_;  // the current .bim row, kept between variants
};

}  // namespace trvx
