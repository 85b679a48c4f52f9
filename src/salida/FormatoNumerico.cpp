#include "salida/FormatoNumerico.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace trvx {

char* EscribirEntero(char* p, std::int64_t v) {
    return std::to_chars(p, p + kMaxTextoNumero, v).ptr;
}

namespace {

// printf spells non-finite values as nan, -nan, inf, -inf (the sign bit of a
// NaN is shown). Returns nullptr when `v` is finite.
char* EscribirNoFinito(char* p, double v) {
    if (std::isfinite(v)) return nullptr;
    if (std::signbit(v)) *p++ = '-';
    const char* t = std::isnan(v) ? "nan" : "inf";
    std::memcpy(p, t, 3);
    return p + 3;
}

}  // namespace

char* EscribirG(char* p, double v) {
    if (char* q = EscribirNoFinito(p, v)) return q;
    // Whole numbers below 10^6 (every count of individuals) print as integers;
    // this is the common case and avoids the general conversion.
    if (v > -1e6 && v < 1e6) {
        const double t = static_cast<double>(static_cast<std::int64_t>(v));
        if (t == v && !(v == 0.0 && std::signbit(v))) return EscribirEntero(p, static_cast<std::int64_t>(v));
    }
    return std::to_chars(p, p + kMaxTextoNumero, v, std::chars_format::general, 6).ptr;
}

char* EscribirF3(char* p, double v) {
    if (char* q = EscribirNoFinito(p, v)) return q;
    auto r = std::to_chars(p, p + kMaxTextoF3, v, std::chars_format::fixed, 3);
    return r.ptr;
}

}  // namespace trvx

namespace trvx {

std::optional<std::uint64_t> LeerNatural(std::string_view t) {
    std::uint64_t v = 0;
    if (t.empty() || t[0] < '0' || t[0] > '9') return std::nullopt;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> LeerFigura(std::string_view t) {
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace trvx
