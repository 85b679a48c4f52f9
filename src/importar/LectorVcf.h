#pragma once
// VCF or BCF, plain or bgzip-compressed, read through htslib.
//
// Only biallelic records are given out; the others are skipped and counted.
// GT 0/0 gives code '1' (homozygous for the reference allele, allele1), 0/1
// or 1/0, phased or not, '2', 1/1 '3'; a missing or half-missing call, a
// haploid call or any other call '0'. A record without GT is all missing.
#include <cstdint>
#include <memory>
#include <string>

#include "importar/LectorVariantes.h"

namespace trvx {

class LectorVcf : public LectorVariantes {
public:
    // Opens the file and reads its header; throws ErrorFatal when htslib
    // cannot read it or the header declares no GT field.
    explicit LectorVcf(const std::string& ruta);
    ~LectorVcf() override;
    const std::vector<Individuo>& Individuos() const override { return individuos_; }
    bool Siguiente(Variante& v) override;
    std::vector<std::pair<std::string, long long>> Omitidas() const override;
    std::vector<std::string> Descripcion() const override;

private:
    void CodificarGenotipos(Variante& v);

    struct Recursos;
    std::string ruta_;
    std::unique_ptr<Recursos> r_;
    std::vector<Individuo> individuos_;
    long long leidos_ = 0;
    long long noBialelicos_ = 0;
    long long sinGt_ = 0;
};

}  // namespace trvx
