#pragma once
// What the readers of the program's own tables (a file of '#' lines, then
// rows) share: the number of the line at hand and the message of a fault in
// it, "<path> line N: <what>; it is no <kind>".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

class LineasConCabecera {
protected:
    // `tipo` names what the file should be: "partners file".
    LineasConCabecera(std::string ruta, std::string tipo);

    // Throws ErrorFatal naming the file, the line at hand and `que`.
    [[noreturn]] void Fallar(const std::string& que) const;
    // The rest of `l` after `prefijo`; a line that does not start with it
    // is a fault.
    std::string_view Tras(std::string_view l, std::string_view prefijo) const;
    // The whole number after `prefijo`.
    std::uint64_t Numero(std::string_view l, std::string_view prefijo) const;
    // A line of the inputs' fingerprint: true at `cabecera` once there is
    // one (the rows begin), else the text after "# input " is added.
    bool Entrada(std::string_view l, std::string_view cabecera, std::vector<std::string>& entradas) const;

    std::string ruta_;
    std::int64_t n_ = 0;  // the line at hand, counted from 1

private:
    std::string tipo_;
};

}  // namespace trvx
