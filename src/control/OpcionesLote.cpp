#include "control/OpcionesLote.h"

#include "control/Ayuda.h"
#include "control/LineaOrdenes.h"

namespace trvx {

OpcionesLote AnalizarOpcionesLote(const std::vector<std::string>& args) {
    const auto a = AnalizarArgumentos(args, {}, 0, TextoUso());
    (void)a;
    return OpcionesLote{};
}

}  // namespace trvx
