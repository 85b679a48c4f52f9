#pragma once
// The numbered output files of one worker of the combination scan, opened in
// the scan's order with its headers and error messages.
#include <cstdint>

#include "control/ParametrosEntrada.h"
#include "escaneo/Registros.h"
#include "salida/FicheroSalida.h"

namespace trvx {

class FicherosEscaneo {
public:
    // Opens, in this order: results; intermediates (when intDatosIntermedios
    // is 1; header for orders 0 and 1); filter OK, then filter error (when
    // intFiltroRuidos is 1); intermediates of the filter (when both are 1;
    // header for order 1). An open that fails throws ErrorFatal with the
    // order's message for that file.
    FicherosEscaneo(const Configuracion& cfg, std::int32_t orden, int trabajador);

    FicherosTrabajador Punteros();
    // Flushes and closes every file; throws ErrorFatal on a write error.
    void Cerrar();

private:
    FicheroSalida res_, intermedios_, intermediosFiltro_, filtroOK_, filtroError_;
};

}  // namespace trvx
