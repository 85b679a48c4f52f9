#pragma once
// Output paths: the output directory as stored, then a sub-path formatted
// with the worker number, then ".txt" (for example "Resultados/Res_3.txt").
#include <string>

#include "control/ParametrosEntrada.h"

namespace trvx {

inline std::string RutaTrabajador(const Configuracion& cfg, const char* subruta, int k) {
    return cfg.strRutaSalida + subruta + std::to_string(k) + ".txt";
}

}  // namespace trvx
