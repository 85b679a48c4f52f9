#pragma once
// The side files of an import, matched to the data by IID: phenotypes
// (FID IID value), clusters (FID IID cluster), a list of individuals
// (FID IID) and a list of variant ids (one per line).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trvx {

struct EntradaIndividuo {
    std::string fid;
    std::string iid;
    std::string valor;       // phenotype or cluster; empty in a plain list
    std::int64_t linea = 0;  // line of the file
};

// Phenotype file: FID IID value, further columns ignored; a first line whose
// first field is "FID" is a header. A repeated IID is an error.
std::vector<EntradaIndividuo> LeerFenotipos(const std::string& ruta);
// Cluster file: FID IID cluster, in the file's order. A repeated IID is an
// error.
std::vector<EntradaIndividuo> LeerAgrupaciones(const std::string& ruta);
// List of individuals: FID IID per line. A repeated IID is an error.
std::vector<EntradaIndividuo> LeerListaIndividuos(const std::string& ruta);
// Variant ids, the first field of every non-blank line.
std::unordered_set<std::string> LeerListaVariantes(const std::string& ruta);

}  // namespace trvx
