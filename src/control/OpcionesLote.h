#pragma once
// Options of the batch run (`trvx [options]`): with none, the batch runs
// exactly as the parameters file says.
#include <string>
#include <vector>

namespace trvx {

struct OpcionesLote {};

// Parses the words after the program name; throws ErrorUso on misuse.
OpcionesLote AnalizarOpcionesLote(const std::vector<std::string>& args);

}  // namespace trvx
