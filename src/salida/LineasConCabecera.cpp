#include "salida/LineasConCabecera.h"

#include <utility>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

LineasConCabecera::LineasConCabecera(std::string ruta, std::string tipo)
    : ruta_(std::move(ruta)), tipo_(std::move(tipo)) {}

void LineasConCabecera::Fallar(const std::string& que) const {
    throw ErrorFatal("", ruta_ + " line " + std::to_string(n_) + ": " + que + "; it is no " + tipo_);
}

std::string_view LineasConCabecera::Tras(std::string_view l, std::string_view prefijo) const {
    if (l.substr(0, prefijo.size()) != prefijo) {
        std::string m = "\"";
        m.append(prefijo).append("...\" expected, \"").append(CitaLinea(l)).append("\" found");
        Fallar(m);
    }
    return l.substr(prefijo.size());
}

std::uint64_t LineasConCabecera::Numero(std::string_view l, std::string_view prefijo) const {
    const std::string_view t = Tras(l, prefijo);
    const auto v = LeerNatural(t);
    if (!v) {
        std::string m = "\"";
        m.append(CitaLinea(t)).append("\" is no whole number");
        Fallar(m);
    }
    return *v;
}

bool LineasConCabecera::Entrada(std::string_view l, std::string_view cabecera,
                                std::vector<std::string>& entradas) const {
    if (l == cabecera && !entradas.empty()) return true;
    entradas.emplace_back(Tras(l, "# input "));
    return false;
}

}  // namespace trvx
