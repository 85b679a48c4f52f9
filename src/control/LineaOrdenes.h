#pragma once
// Command-line arguments of the subcommands and options: long options only,
// "--name value" or "--name=value", flags without a value, and positional
// words where a command takes them.
//
// Every misuse (unknown option, missing value, an option given twice, a value
// that is not what the option takes) throws ErrorUso; the top-level handler
// prints its text and the command's usage on standard error and ends with
// status 2.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trvx {

class ErrorUso : public std::runtime_error {
public:
    ErrorUso(std::string texto, std::string uso)
        : std::runtime_error(std::move(texto)), uso_(std::move(uso)) {}
    // Usage text of the command the error belongs to.
    const std::string& uso() const { return uso_; }

private:
    std::string uso_;
};

struct DefinicionOpcion {
    std::string nombre;  // without the leading "--"
    bool conValor = true;
};

class ArgumentosOrden {
public:
    bool Tiene(const std::string& nombre) const { return valores_.count(nombre) != 0; }
    // The value of an option given with one; nullopt when absent.
    std::optional<std::string> Valor(const std::string& nombre) const;
    const std::vector<std::string>& Posicionales() const { return posicionales_; }

    // Typed values; a value that does not convert completely throws ErrorUso
    // naming the option.
    std::optional<std::int64_t> Entero(const std::string& nombre) const;
    std::optional<double> Real(const std::string& nombre) const;

    // Filled by AnalizarArgumentos.
    std::map<std::string, std::string> valores_;
    std::vector<std::string> posicionales_;
    std::string uso_;
};

// Parses `args` (the words after the command name) against the options the
// command knows. At most `maxPosicionales` positional words are accepted.
ArgumentosOrden AnalizarArgumentos(const std::vector<std::string>& args,
                                   const std::vector<DefinicionOpcion>& opciones,
                                   std::size_t maxPosicionales, const std::string& uso);

// The words of a command line joined by blanks, as records name the command.
std::string UnirOrden(int argc, const char* const* argv);

// Whole-text conversions used by the typed values; nullopt when the text is
// not entirely one number.
std::optional<std::int64_t> TextoAEntero(const std::string& texto);
std::optional<double> TextoAReal(const std::string& texto);

}  // namespace trvx
