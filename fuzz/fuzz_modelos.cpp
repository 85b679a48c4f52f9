// The epistatic model file ModelosEpistatico.ini, read from the working
// directory by its fixed name. Each model's risk cells must be exactly its
// characters "1".
// Readers: src/modelos/ModelosEpistaticos.cpp
#include <unistd.h>

#include "ApoyoFuzz.h"
#include "modelos/ModelosEpistaticos.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    if (::chdir(fuzz::Directorio().Ruta().c_str()) != 0) fuzz::Hallazgo("cannot enter the temporary directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    fuzz::Escribir(kFicheroModelos, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([] {
        std::vector<ModeloEpistatico> modelos;
        CargarModelosEpistaticos(modelos);
        for (const ModeloEpistatico& m : modelos) {
            std::uint16_t celdas = 0;
            for (std::size_t i = 0; i < 9; ++i)
                if (m.texto[i] == '1') celdas = static_cast<std::uint16_t>(celdas | (1u << i));
            fuzz::Exigir(m.celdas == celdas, "risk cells differ from the model's characters");
        }
    });
    return 0;
}
