#pragma once
// The report tables of each analysis (see TablaInforme.h).
#include <memory>

#include "informe/cifras/TablaInforme.h"

namespace trvx {

// "%.3f" of v, as the tables that print their figures so write them.
std::string TextoF3(double v);

std::unique_ptr<TablaInforme> CrearTablaCombinaciones(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                      const AlmacenGenotipos& tablas);
std::unique_ptr<TablaInforme> CrearTablaCocienteChi(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                    const AlmacenGenotipos& tablas);
std::unique_ptr<TablaInforme> CrearTablaModelos(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                const AlmacenGenotipos& tablas);

}  // namespace trvx
