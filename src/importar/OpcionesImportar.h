#pragma once
// Options of `trvx import`, checked for consistency; every misuse throws
// ErrorUso (status 2).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "importar/AjustesEjecucion.h"

namespace trvx {

inline constexpr std::uint64_t kSemillaPorDefecto = 1;

struct OpcionesImportar {
    bool ayuda = false;
    std::string bfile;  // PREFIX of .bed/.bim/.fam, or empty
    std::string vcf;    // VCF/BCF file, or empty
    std::string pheno, within, filterControls, extract, out;
    std::optional<double> filterShare;
    std::uint64_t semilla = kSemillaPorDefecto;
    bool semillaDada = false;
    AjustesEjecucion ajustes;
};

std::string TextoUsoImportar();
OpcionesImportar AnalizarOpcionesImportar(const std::vector<std::string>& args);

}  // namespace trvx
