// A VCF or BCF, plain or compressed, read through htslib as the import reads
// it: the header, then every record. Every variant given out must have one
// code 0..3 per sample.
// Readers: src/importar/LectorVcf.cpp
#include <htslib/hts.h>

#include "ApoyoFuzz.h"
#include "importar/LectorVcf.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    // htslib's own warnings on malformed input would flood the log.
    hts_set_log_level(HTS_LOG_OFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("datos.vcf");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        LectorVcf lector(ruta);
        const std::size_t n = lector.Individuos().size();
        fuzz::Exigir(n >= 1, "a data set without samples accepted");
        Variante v;
        while (lector.Siguiente(v)) {
            fuzz::Exigir(v.codigos.size() == n, "a variant without one code per sample");
            for (const char c : v.codigos) fuzz::Exigir(c >= '0' && c <= '3', "a code outside 0..3");
        }
        fuzz::Exigir(!lector.Descripcion().empty(), "no description");
    });
    return 0;
}
