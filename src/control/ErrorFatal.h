#pragma once
// Fatal conditions. Library code never ends the process: it throws ErrorFatal,
// and the one top-level handler (AtenderFallos around the entry point, or the
// worker fan-out in a child) prints the message and ends with status 1.
//
// `mensaje` is the program's fixed message, printed to standard output exactly
// as given (no line end is added); it may be empty for conditions the program
// reports only in detail. `detalle` is a one-line explanation (file, line,
// system reason) for standard error.
#include <stdexcept>
#include <string>

namespace trvx {

class ErrorFatal : public std::runtime_error {
public:
    ErrorFatal(std::string mensaje, std::string detalle)
        : std::runtime_error(detalle), mensaje_(std::move(mensaje)) {}
    const std::string& mensaje() const { return mensaje_; }
    const char* detalle() const { return what(); }

private:
    std::string mensaje_;
};

// Prints an ErrorFatal as the top-level handlers do: the fixed message on
// standard output (then flushed), the detail on standard error.
void InformarErrorFatal(const ErrorFatal& e);

}  // namespace trvx
