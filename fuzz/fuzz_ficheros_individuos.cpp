// The import's side tables, each reader on the same input: phenotypes and
// clusters (FID IID value), the filter-controls list (FID IID) and the
// variant list (ids). Rows kept must carry their fields, with no IID twice.
// Readers: src/importar/FicherosIndividuos.cpp
#include <unordered_set>

#include "ApoyoFuzz.h"
#include "importar/FicherosIndividuos.h"

using namespace trvx;

namespace {

void ComprobarFilas(const std::vector<EntradaIndividuo>& filas, bool conValor) {
    std::unordered_set<std::string> iids;
    std::int64_t anterior = 0;
    for (const EntradaIndividuo& e : filas) {
        fuzz::Exigir(!e.fid.empty() && !e.iid.empty(), "a row without FID or IID");
        fuzz::Exigir(conValor != e.valor.empty(), "a value where there is none, or none where there is one");
        fuzz::Exigir(iids.insert(e.iid).second, "an IID kept twice");
        fuzz::Exigir(e.linea > anterior, "rows out of the file's order");
        anterior = e.linea;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("individuos.txt");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] { ComprobarFilas(LeerFenotipos(ruta), true); });
    fuzz::Leer([&] { ComprobarFilas(LeerAgrupaciones(ruta), true); });
    fuzz::Leer([&] { ComprobarFilas(LeerListaIndividuos(ruta), false); });
    fuzz::Leer([&] {
        for (const std::string& id : LeerListaVariantes(ruta))
            fuzz::Exigir(!id.empty() && id.find_first_of(" \t") == std::string::npos, "a malformed variant id");
    });
    return 0;
}
