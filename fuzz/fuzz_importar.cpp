// The import's side tables as the import uses them: a fixed PLINK set of
// twelve individuals and four variants, and the phenotype, cluster,
// filter-controls and variant-list files from the input (its first byte
// tells which of them the command names; the rest holds the four files, cut
// at separator lines). The whole import runs, matching the tables to the
// data and dealing the individuals to studies; a finished import leaves its
// run parameters behind.
// Readers: src/importar/FicherosIndividuos.cpp src/importar/Reparto.cpp
#include <filesystem>

#include "ApoyoFuzz.h"
#include "importar/OrdenImportar.h"

using namespace trvx;

namespace {

constexpr int kIndividuos = 12;
constexpr int kVariantes = 4;

std::string Prefijo() { return fuzz::Directorio().Dentro("datos"); }

// FID f<i>, IID i<i>; phenotypes case, control and missing in turn.
void EscribirConjunto() {
    std::string fam, bim, bed = "\x6c\x1b\x01";
    const char* fenotipos[3] = {"2", "1", "-9"};
    for (int i = 1; i <= kIndividuos; ++i)
        fam += "f" + std::to_string(i) + " i" + std::to_string(i) + " 0 0 1 " + fenotipos[i % 3] + "\n";
    for (int v = 1; v <= kVariantes; ++v) {
        bim += "1 rs" + std::to_string(v) + " 0 " + std::to_string(100 * v) + " A G\n";
        for (int b = 0; b < (kIndividuos + 3) / 4; ++b) bed += static_cast<char>(0x1b * v + 0x35 * b);
    }
    fuzz::Escribir(Prefijo() + ".fam", fam);
    fuzz::Escribir(Prefijo() + ".bim", bim);
    fuzz::Escribir(Prefijo() + ".bed", bed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    EscribirConjunto();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    if (tam < 1) return 0;
    const auto partes = fuzz::Partes(datos + 1, tam - 1, 4);
    const char* opciones[4] = {"--pheno", "--within", "--filter-controls", "--extract"};
    const char* nombres[4] = {"fenotipos.txt", "estratos.txt", "filtro.txt", "variantes.txt"};
    std::vector<std::string> args{"--bfile", Prefijo(), "--workers", "1"};
    for (int k = 0; k < 4; ++k) {
        if (!(datos[0] >> k & 1)) continue;
        const std::string ruta = fuzz::Directorio().Dentro(nombres[k]);
        fuzz::Escribir(ruta, partes[static_cast<std::size_t>(k)]);
        args.insert(args.end(), {opciones[k], ruta});
    }
    if (datos[0] & 0x10) args.insert(args.end(), {"--filter-share", "0.5"});
    const std::string salida = fuzz::Directorio().Dentro("corrida");
    args.insert(args.end(), {"--out", salida});
    std::error_code e;
    std::filesystem::remove_all(salida, e);
    fuzz::Leer([&] {
        fuzz::Exigir(OrdenImportar(args) == 0, "an import that finished with a status");
        fuzz::Exigir(std::filesystem::is_regular_file(salida + "/DatosEntrada.txt"), "an import without parameters");
    });
    return 0;
}
