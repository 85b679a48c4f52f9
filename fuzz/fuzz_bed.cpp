// A PLINK binary set: the input holds the .fam, the .bim and the .bed, cut
// at separator lines. Every variant given out must have one code 0..3 per
// individual, the code its two bits in the .bed stand for.
// Readers: src/importar/LectorBed.cpp src/importar/LectorColumnas.cpp
#include "ApoyoFuzz.h"
#include "importar/LectorBed.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const auto partes = fuzz::Partes(datos, tam, 3);
    const std::string prefijo = fuzz::Directorio().Dentro("conjunto");
    fuzz::Escribir(prefijo + ".fam", partes[0]);
    fuzz::Escribir(prefijo + ".bim", partes[1]);
    fuzz::Escribir(prefijo + ".bed", partes[2]);
    const std::string_view bed = partes[2];
    fuzz::Leer([&] {
        LectorBed lector(prefijo);
        const std::size_t n = lector.Individuos().size();
        const std::size_t bytes = (n + 3) / 4;
        constexpr char kCodigo[4] = {'1', '0', '2', '3'};
        Variante v;
        for (std::size_t k = 0; lector.Siguiente(v); ++k) {
            fuzz::Exigir(v.codigos.size() == n, "a variant without one code per individual");
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t b = 3 + k * bytes + i / 4;
                fuzz::Exigir(b < bed.size(), "a variant past the end of the .bed");
                const int dosBits = (static_cast<unsigned char>(bed[b]) >> (2 * (i % 4))) & 3;
                fuzz::Exigir(v.codigos[i] == kCodigo[dosBits], "a code that its two bits do not give");
            }
        }
        fuzz::Exigir(!lector.Descripcion().empty(), "no description");
    });
    return 0;
}
