/*
 * Reads the report PosHoc.txt back and writes the listed combinations whose direction flag agrees
 * across a whole block of studies. The list is first reduced to sorted keys in an IndicePostHoc;
 * each block of rows is then tested for a common flag and looked up by the pairs of its first row.
 * Matches are kept in report order, and the output is created only once the report has been read.
 * The report must therefore be completely written before the call.
 */
#include "posthoc/EvaluarDirecciones.h"

#include <algorithm>
#include <string>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "posthoc/TokensLinea.h"
#include "salida/FicheroSalida.h"

namespace trvx {

namespace {

// Pairs beyond N become 0, so the five-pair comparison sees only the first N: for N = 1, "7 1 9 3"
// and "7 1" give the same key.
CombinacionPostHoc PrimerosPares(const CombinacionPostHoc& c, int N) {
    CombinacionPostHoc r;
    for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) r.pares[i] = c.pares[i];
    return r;
}

// All rows of the block have the same direction flag.
bool DireccionComun(const std::vector<FilaDireccion>& bloque) {
    for (const FilaDireccion& f : bloque)
        if (f.intDireccion != bloque.front().intDireccion) return false;
    return true;
}

}  // namespace

IndicePostHoc::IndicePostHoc(const ListaPostHoc& lista, std::int64_t cuenta, std::int32_t orden)
    : N_(VariablesDeOrden(orden)) {
    if (N_ == 0) return;
    // A negative count is taken as 0 and one beyond the list is cut to its size.
    const std::size_t n = std::min(lista.pPH.size(), static_cast<std::size_t>(std::max<std::int64_t>(cuenta, 0)));
    claves_.reserve(n);
    for (std::size_t e = 0; e < n; ++e) claves_.push_back(PrimerosPares(lista.pPH[e], N_));
    // The binary search in Contiene needs this order. Keys compare position by position, so "7 1 9
    // 3" does not match "9 3 7 1". Repeated entries do no harm.
    std::sort(claves_.begin(), claves_.end());
}

bool IndicePostHoc::Contiene(const CombinacionPostHoc& pares) const {
    if (N_ == 0) return false;
    return std::binary_search(claves_.begin(), claves_.end(), PrimerosPares(pares, N_));
}

int EsEstratoPositivo(const IndicePostHoc& indice, const CombinacionPostHoc& fila) {
    return indice.Contiene(fila) ? 1 : -1;
}

FilaDireccion LeerFilaDireccion(std::string_view linea, std::int32_t orden) {
    FilaDireccion f;
    const int N = VariablesDeOrden(orden);
    // Eleven is the longest need, five pairs and the flag. For N = 2, tokens 0..3 fill the pairs
    // and token 4 is the flag; a shorter line leaves the rest at their initial values.
    std::string_view tokens[11];
    const std::size_t n = TokensEnBlancos(linea, tokens, static_cast<std::size_t>(2 * N + 1));
    for (std::size_t t = 0; t < n && t < static_cast<std::size_t>(2 * N); ++t) {
        ParPostHoc& par = f.pares.pares[t / 2];
        (t % 2 == 0 ? par.lngVariable : par.intGrupo) = ConvertirDecimal(tokens[t]);
    }
    if (N > 0 && n > static_cast<std::size_t>(2 * N)) f.intDireccion = ConvertirDecimal(tokens[2 * N]);
    return f;
}

void EvaluarDirecciones(const Configuracion& cfg, const ListaPostHoc& lista, std::int32_t orden,
                        std::int32_t intNumEstudios) {
    const std::string rutaPosHoc = cfg.strRutaSalida + "PosHoc.txt";
    LectorLineas lector(rutaPosHoc);
    if (!lector.Abierto()) throw ErrorFatal("TRVX Error", "cannot open " + rutaPosHoc + ": " + lector.Razon());
    const IndicePostHoc indice(lista, lista.lngNumVariablesPostHoc, orden);

    // The report holds every group of every entry for every study: only one
    // block of S rows is kept at a time.
    const std::size_t S = static_cast<std::size_t>(std::max(intNumEstudios, 1));
    std::vector<CombinacionPostHoc> pPHDRes;
    std::vector<FilaDireccion> bloque;
    std::string_view linea;
    // A report with fewer than two lines skips the loop, and the output is still created, empty.
    const bool cabecera = lector.Siguiente(linea) && lector.Siguiente(linea);  // two lines, whatever they hold
    while (cabecera && lector.Siguiente(linea)) {
        bloque.push_back(LeerFilaDireccion(linea, orden));
        // With S = 3, flags 0 0 0 can pass and 0 1 0 cannot. Rows left over at the end that do not
        // fill a block are dropped.
        if (bloque.size() < S) continue;
        if (DireccionComun(bloque) && EsEstratoPositivo(indice, bloque.front().pares) == 1)
            pPHDRes.push_back(bloque.front().pares);
        bloque.clear();
    }

    const std::string ruta = cfg.strRutaSalida + "VarResMismaDireccion.txt";
    FicheroSalida f;
    if (!f.Abrir(ruta)) throw ErrorFatal("TRVX Error", "cannot create " + ruta + ": " + f.Razon());
    const int N = VariablesDeOrden(orden);
    for (const CombinacionPostHoc& c : pPHDRes)
        for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) {
            f.Entero(c.pares[i].lngVariable);
            f.Caracter(' ');
            f.Entero(c.pares[i].intGrupo);
            f.Caracter(i + 1 < static_cast<std::size_t>(N) ? ' ' : '\n');
        }
    f.Cerrar();
}

}  // namespace trvx
