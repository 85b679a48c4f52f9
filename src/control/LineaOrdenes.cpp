/*
 * Splits a command's words into options and positional words, and converts option values on
 * request. AnalizarArgumentos checks names, repeats and missing values but stores every value as
 * text; Entero and Real convert it later, and use the usage text kept in the result for their own
 * errors.
 */
#include "control/LineaOrdenes.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace trvx {

std::optional<std::int64_t> TextoAEntero(const std::string& texto) {
    std::int64_t v = 0;
    const char* fin = texto.data() + texto.size();
    const auto r = std::from_chars(texto.data(), fin, v);
    // from_chars stops at the first character that does not fit, so "12x" leaves r.ptr at the x
    // and is refused. A leading blank or plus sign and a value beyond 64 bits are refused too.
    if (texto.empty() || r.ec != std::errc() || r.ptr != fin) return std::nullopt;
    return v;
}

std::optional<double> TextoAReal(const std::string& texto) {
    if (texto.empty()) return std::nullopt;
    char* fin = nullptr;
    // strtod reports a range error only through errno and never clears it, so an old value would
    // be mistaken for one.
    errno = 0;
    const double v = std::strtod(texto.c_str(), &fin);
    // "1e999" fails by ERANGE; "inf" and "nan" convert completely and are stopped by isfinite.
    if (fin != texto.c_str() + texto.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A flag is stored with an empty text, so one that was given yields an empty string here, not
// nullopt.
std::optional<std::string> ArgumentosOrden::Valor(const std::string& nombre) const {
    const auto it = valores_.find(nombre);
    if (it == valores_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> ArgumentosOrden::Entero(const std::string& nombre) const {
    const auto texto = Valor(nombre);
    if (!texto) return std::nullopt;
    const auto v = TextoAEntero(*texto);
    if (!v) throw ErrorUso("--" + nombre + " takes a whole number, not \"" + *texto + "\"", uso_);
    return v;
}

std::optional<double> ArgumentosOrden::Real(const std::string& nombre) const {
    const auto texto = Valor(nombre);
    if (!texto) return std::nullopt;
    const auto v = TextoAReal(*texto);
    if (!v) throw ErrorUso("--" + nombre + " takes a number, not \"" + *texto + "\"", uso_);
    return v;
}

ArgumentosOrden AnalizarArgumentos(const std::vector<std::string>& args,
                                   const std::vector<DefinicionOpcion>& opciones,
                                   std::size_t maxPosicionales, const std::string& uso) {
    ArgumentosOrden r;
    r.uso_ = uso;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A word with a single dash, such as "-5", counts as positional.
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            if (r.posicionales_.size() >= maxPosicionales)
                throw ErrorUso("unexpected argument \"" + a + "\"", uso);
            r.posicionales_.push_back(a);
            continue;
        }
        const auto igual = a.find('=');
        // For "--part=2/4" the sign is at 6, so the name is the 4 characters from position 2 and
        // the value starts at 7.
        const std::string nombre = a.substr(2, igual == std::string::npos ? std::string::npos : igual - 2);
        const DefinicionOpcion* def = nullptr;
        for (const auto& d : opciones)
            if (d.nombre == nombre) def = &d;
        if (!def) throw ErrorUso("unknown option \"--" + nombre + "\"", uso);
        if (r.valores_.count(nombre)) throw ErrorUso("option --" + nombre + " given twice", uso);
        std::string valor;
        if (def->conValor) {
            if (igual != std::string::npos) {
                valor = a.substr(igual + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next word whatever it starts with, so "--seed -5" gives "-5";
                // advancing i keeps it from being parsed again.
                valor = args[++i];
            } else {
                throw ErrorUso("option --" + nombre + " needs a value", uso);
            }
        } else if (igual != std::string::npos) {
            throw ErrorUso("option --" + nombre + " takes no value", uso);
        }
        r.valores_[nombre] = valor;
    }
    return r;
}

// Adds no quotes, so an argument that contains blanks looks like several words in the result.
std::string UnirOrden(int argc, const char* const* argv) {
    std::string r;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) r += ' ';
        r += argv[i];
    }
    // One line of the record.
    for (char& c : r)
        if (c == '\n' || c == '\r') c = ' ';
    return r;
}

}  // namespace trvx
