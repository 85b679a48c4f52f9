#pragma once
// The one interface of the genotype readers: the individuals of the data set
// once, then a stream of variants, each with one genotype code per
// individual in the data's order.
//
// Codes are the characters of the study files: '1' homozygous for allele1,
// '2' heterozygous, '3' homozygous for allele2, '0' missing.
#include <string>
#include <vector>

namespace trvx {

struct Individuo {
    std::string fid;
    std::string iid;
    // Phenotype as written in the data ("2" case, "1" control, anything else
    // missing); empty where the data carry none (a VCF).
    std::string fenotipo;
};

struct Variante {
    std::string id;
    std::string chr;
    std::string pos;
    std::string alelo1;  // code '1' is homozygous for it
    std::string alelo2;  // code '3' is homozygous for it
    // One code per individual; the reader keeps the storage between variants.
    std::vector<char> codigos;
};

class LectorVariantes {
public:
    virtual ~LectorVariantes() = default;
    virtual const std::vector<Individuo>& Individuos() const = 0;
    // Fills `v` with the next variant taken; false at the end of the data.
    virtual bool Siguiente(Variante& v) = 0;
    // Records read but not given out, by reason (e.g. "not biallelic").
    virtual std::vector<std::pair<std::string, long long>> Omitidas() const { return {}; }
    // What was read, for the log: one line per file.
    virtual std::vector<std::string> Descripcion() const = 0;
};

}  // namespace trvx
