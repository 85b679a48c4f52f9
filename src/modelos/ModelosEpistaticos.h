#pragma once
// The epistatic model file ModelosEpistatico.ini: one two-variable risk model
// per line, in the order the scan evaluates them.
//
// Character m (0..8) of a line stands for the cell in which the first
// variable of the pair has group m / 3 + 1 and the second m % 3 + 1; "1" puts
// the cell in the model's risk set, any other character leaves it out. Only
// the first nine characters of a line are used; a "\r" before the line end is
// part of the line end.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trvx {

struct ModeloEpistatico {
    std::array<char, 9> texto{};  // the nine model characters, as read
    std::uint16_t celdas = 0;     // bit m set when character m is "1"
};

inline constexpr const char* kFicheroModelos = "ModelosEpistatico.ini";

// Reads every line of the model file into pModelosEpistaticos (replacing its
// content), with no limit on the number of lines. A file that cannot be
// opened (a directory or anything but a regular file included) prints "Error al cargar los modelos epistaticos"; a line shorter
// than nine characters is an error naming the line. Both throw ErrorFatal.
void CargarModelosEpistaticos(std::vector<ModeloEpistatico>& pModelosEpistaticos,
                              const std::string& ruta = kFicheroModelos);

// Model of one line (at least nine characters).
ModeloEpistatico ModeloDeLinea(const std::string& linea);

}  // namespace trvx
