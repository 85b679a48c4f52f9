/*
 * Turns the command words of a batch run into an OpcionesLote, throwing ErrorUso with the usage
 * text at the first value it refuses. AnalizarOpcionesLote has AnalizarArgumentos split the words,
 * then range-checks each value before storing it, so an option not given keeps its default from
 * the struct. LeerParte and LeerSemilla read the two values that need their own parsing.
 */
#include "control/OpcionesLote.h"

#include <limits>

#include "control/Ayuda.h"
#include "control/LineaOrdenes.h"

namespace trvx {

namespace {

// "K/N" with 1 <= K <= N, both whole numbers.
void LeerParte(const std::string& texto, OpcionesLote& o, const std::string& uso) {
    const auto barra = texto.find('/');
    const auto k = barra == std::string::npos ? std::nullopt : TextoAEntero(texto.substr(0, barra));
    const auto n = barra == std::string::npos ? std::nullopt : TextoAEntero(texto.substr(barra + 1));
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The order K <= N <= kMax bounds both numbers, so the two casts below cannot lose digits.
    if (!k || !n || *n < 1 || *k < 1 || *k > *n || *n > kMax)
        throw ErrorUso("--part takes K/N with 1 <= K <= N, not \"" + texto + "\"", uso);
    o.parte = static_cast<std::int32_t>(*k);
    o.numPartes = static_cast<std::int32_t>(*n);
}

}  // namespace

std::uint64_t LeerSemilla(const std::string& texto, const std::string& uso) {
    std::uint64_t v = 0;
    bool bien = !texto.empty() && texto.size() <= 20;
    for (const char c : texto) {
        if (!bien) break;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v * 10 + d cannot wrap: with v at 1844674407370955161 a
        // last digit 5 passes, while 6 lowers the limit to 1844674407370955160 and is refused.
        bien = c >= '0' && c <= '9' && v <= (std::numeric_limits<std::uint64_t>::max() - d) / 10;
        v = v * 10 + d;
    }
    if (!bien) throw ErrorUso("--seed takes a whole number from 0 to 18446744073709551615, not \"" + texto + "\"", uso);
    return v;
}

OpcionesLote AnalizarOpcionesLote(const std::vector<std::string>& args, bool conPartes) {
    const std::string uso = TextoUso();
    std::vector<DefinicionOpcion> definiciones = {{"checkpoint", true}, {"max-workers", true},
                                                  {"permutations", true}, {"seed", true}};
    // Without this entry the parser does not know --part.
    if (conPartes) definiciones.push_back({"part", true});
    const auto a = AnalizarArgumentos(args, definiciones, 0, uso);
    OpcionesLote o;
    if (const auto parte = a.Valor("part")) LeerParte(*parte, o, uso);
    if (const auto fichero = a.Valor("checkpoint")) {
        if (fichero->empty()) throw ErrorUso("--checkpoint needs a file name", uso);
        o.puntoControl = *fichero;
    }
    if (const auto m = a.Entero("max-workers")) {
        if (*m < 1 || *m > std::numeric_limits<std::int32_t>::max())
            throw ErrorUso("--max-workers takes a whole number of at least 1, not " + std::to_string(*m), uso);
        o.maxTrabajadores = static_cast<std::int32_t>(*m);
    }
    if (const auto n = a.Valor("permutations")) {
        const auto v = TextoAEntero(*n);
        if (!v || *v < 1 || *v > std::numeric_limits<std::int32_t>::max())
            throw ErrorUso("--permutations takes a whole number from 1 to 2147483647, not \"" + *n + "\"", uso);
        o.permutaciones = static_cast<std::int32_t>(*v);
    }
    if (const auto s = a.Valor("seed")) {
        // Needs --permutations to be stored already; accepted counts start at 1, so 0 here means
        // that the option was not given.
        if (o.permutaciones == 0) throw ErrorUso("--seed goes with --permutations", uso);
        o.semilla = LeerSemilla(*s, uso);
    }
    return o;
}

}  // namespace trvx
