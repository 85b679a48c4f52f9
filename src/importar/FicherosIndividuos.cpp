/*
 * Loads the side tables of an import into memory. Three of the loaders are thin calls to
 * LeerTabla, which keeps the rows in file order and uses a hash table of IIDs to refuse repeats,
 * while the variant list goes straight into a set. Rows come from LectorColumnas, which also words
 * the errors with the file and line.
 */
#include "importar/FicherosIndividuos.h"

#include <new>

#include "control/Memoria.h"
#include "importar/LectorColumnas.h"

namespace trvx {

namespace {

// Memory of `filas` rows of `tam` bytes, each also in a hash table, whose
// storage doubles as it grows.
std::uint64_t BytesFilas(std::size_t filas, std::size_t tam) {
    // Each row is counted with a string key and two pointers for its table entry, then doubled for
    // the growth of the storage. It is an estimate for the error message.
    return MultiplicarSaturado(MultiplicarSaturado(filas, tam + sizeof(std::string) + 2 * sizeof(void*)), 2);
}

// Rows of FID IID [value]; `columnas` is 2 or 3. The header line is skipped
// when `conCabecera` and the first field of the first row is "FID".
std::vector<EntradaIndividuo> LeerTabla(const std::string& ruta, const std::string& que, std::size_t columnas,
                                        bool conCabecera) {
    LectorColumnas lector(ruta, que);
    std::vector<EntradaIndividuo> filas;
    std::unordered_map<std::string, std::int64_t> vistas;
    std::vector<std::string_view> campos;
    bool primera = true;
    while (lector.Siguiente(campos)) {
        // Only the first non-blank row can be a header; a later row that starts with "FID" is read
        // as data.
        if (primera && conCabecera && campos[0] == "FID") {
            primera = false;
            continue;
        }
        primera = false;
        lector.ExigirColumnas(campos, columnas);
        EntradaIndividuo e;
        e.fid = std::string(campos[0]);
        e.iid = std::string(campos[1]);
        if (columnas > 2) e.valor = std::string(campos[2]);
        e.linea = lector.Linea();
        try {
            // emplace leaves an existing entry alone, so it->second is the line where the IID was
            // first seen. The key is a copy, which lets the row be moved afterwards.
            const auto [it, nueva] = vistas.emplace(e.iid, e.linea);
            if (!nueva)
                lector.Fallar("IID " + e.iid + " appears again (first on line " + std::to_string(it->second) + ")");
            filas.push_back(std::move(e));
        } catch (const std::bad_alloc&) {
            lector.FaltaMemoriaFilas(BytesFilas(filas.size() + 1, sizeof(EntradaIndividuo)));
        }
    }
    return filas;
}

}  // namespace

std::vector<EntradaIndividuo> LeerFenotipos(const std::string& ruta) {
    return LeerTabla(ruta, "phenotype file", 3, true);
}

std::vector<EntradaIndividuo> LeerAgrupaciones(const std::string& ruta) {
    return LeerTabla(ruta, "cluster file", 3, false);
}

std::vector<EntradaIndividuo> LeerListaIndividuos(const std::string& ruta) {
    return LeerTabla(ruta, "filter-controls file", 2, false);
}

std::unordered_set<std::string> LeerListaVariantes(const std::string& ruta) {
    LectorColumnas lector(ruta, "variant list");
    std::unordered_set<std::string> ids;
    std::vector<std::string_view> campos;
    while (lector.Siguiente(campos)) {
        try {
            // Unlike the tables above, a repeated id is accepted and kept once.
            ids.emplace(campos[0]);
        } catch (const std::bad_alloc&) {
            lector.FaltaMemoriaFilas(BytesFilas(ids.size() + 1, sizeof(std::string)));
        }
    }
    return ids;
}

}  // namespace trvx
