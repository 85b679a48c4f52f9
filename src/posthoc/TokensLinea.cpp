/*
 * Cuts lines into views of their blank-separated tokens and turns tokens into 32-bit numbers
 * without ever failing. The views point into the caller's line, so they are valid only as long as
 * its text is.
 */
#include "posthoc/TokensLinea.h"

#include <limits>

namespace trvx {

namespace {
bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::size_t TokensEnBlancos(std::string_view linea, std::string_view* tokens, std::size_t max) {
    std::size_t n = 0, i = 0;
    while (n < max) {
        while (i < linea.size() && linea[i] == ' ') ++i;
        if (i == linea.size()) break;
        const std::size_t ini = i;
        while (i < linea.size() && linea[i] != ' ') ++i;
        tokens[n++] = linea.substr(ini, i - ini);
    }
    return n;
}

std::int32_t ConvertirDecimal(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && EsEspacio(token[i])) ++i;
    bool negativo = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negativo = token[i++] == '-';
    // The limit is 2^31, one more than the largest positive result, so that "-2147483648" is
    // exact. Once v reaches it further digits are skipped, which keeps v far inside 64 bits;
    // "2147483648" gives 2147483647.
    constexpr std::int64_t kTope = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        if (v < kTope) v = v * 10 + (token[i] - '0');
    if (negativo) return static_cast<std::int32_t>(-(v < kTope ? v : kTope));
    return static_cast<std::int32_t>(v < kTope ? v : kTope - 1);
}

bool LineaEnBlanco(std::string_view linea) {
    for (char c : linea)
        if (!EsEspacio(c)) return false;
    return true;
}

}  // namespace trvx
