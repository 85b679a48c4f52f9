/*
 * Turns the post-hoc list into records, one line at a time: a line that is not blank is cut into
 * at most 2N tokens, converted pair by pair, checked for its variable numbers and appended in file
 * order. The first bad line throws, so the caller never receives a partial list. Group numbers are
 * stored without a range check.
 */
#include "posthoc/CargarVariablesPostHoc.h"

#include <new>
#include <string>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/Memoria.h"
#include "posthoc/TokensLinea.h"

namespace trvx {

namespace {

[[noreturn]] void RechazarLinea(const Configuracion& cfg, std::int64_t numLinea, const std::string& que) {
    throw ErrorFatal("", "post-hoc list " + cfg.strRutaPostHoc + " line " + std::to_string(numLinea) + ": " + que);
}

// Entry of one line holding at least one token, checked against 1..V.
CombinacionPostHoc InterpretarLinea(const Configuracion& cfg, std::string_view linea, std::int64_t numLinea,
                                    int N, std::int32_t lngNumVariables) {
    CombinacionPostHoc e;
    std::string_view tokens[10];
    const std::size_t n = TokensEnBlancos(linea, tokens, static_cast<std::size_t>(2 * N));
    for (int i = 0; i < N; ++i) {
        // With N = 2, the line "7 3 9" gives variable 2 the number 9 from position 2 and leaves
        // its group at 0; "7 3" has nothing at position 2 and is refused.
        const std::size_t pos = static_cast<std::size_t>(2 * i);
        if (pos >= n)
            RechazarLinea(cfg, numLinea,
                          "variable " + std::to_string(i + 1) + " of " + std::to_string(N) + " is missing");
        ParPostHoc& par = e.pares[static_cast<std::size_t>(i)];
        par.lngVariable = ConvertirDecimal(tokens[pos]);
        if (pos + 1 < n) par.intGrupo = ConvertirDecimal(tokens[pos + 1]);
        // The message quotes the token as written, not the converted number.
        if (par.lngVariable < 1 || par.lngVariable > lngNumVariables)
            RechazarLinea(cfg, numLinea,
                          "variable number " + std::string(tokens[pos]) + " lies outside 1.." +
                              std::to_string(lngNumVariables));
    }
    return e;
}

}  // namespace

ListaPostHoc frmCargarVariablesPostHoc(const Configuracion& cfg, std::int32_t intOrdenCombinacion,
                                       std::int32_t lngNumVariables) {
    // A regular file only (a named pipe would hold the run), of lines no
    // longer than a list of numbers can be.
    LectorLineas lector(cfg.strRutaPostHoc, LecturaAcotada(kMaxLineaLista));
    if (!lector.Abierto())
        throw ErrorFatal("TRVX Error CargarVariablesPostHoc",
                         "cannot open post-hoc list " + cfg.strRutaPostHoc + ": " + lector.Razon());
    const int N = VariablesDeOrden(intOrdenCombinacion);
    ListaPostHoc lista;
    std::string_view linea;
    std::int64_t numLinea = 0;
    while (lector.Siguiente(linea)) {
        // Blank lines are counted before they are skipped, so the number in an error matches the
        // file's own lines.
        ++numLinea;
        if (LineaEnBlanco(linea)) continue;
        const CombinacionPostHoc e =
            N == 0 ? CombinacionPostHoc{} : InterpretarLinea(cfg, linea, numLinea, N, lngNumVariables);
        try {
            lista.pPH.push_back(e);
        } catch (const std::bad_alloc&) {
            // A failed push_back leaves the list as it was, so its size still counts the entries
            // held. The bytes reported assume growth to about twice that.
            FaltaMemoria("", "the post-hoc list " + cfg.strRutaPostHoc + " at line " + std::to_string(numLinea),
                         MultiplicarSaturado(2 * lista.pPH.size() + 1, sizeof(CombinacionPostHoc)));
        }
    }
    lista.lngNumVariablesPostHoc = static_cast<std::int64_t>(lista.pPH.size());
    return lista;
}

}  // namespace trvx
