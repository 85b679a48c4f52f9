#pragma once
// What the report's files say of the extreme-value fit of its rows: the
// header lines of report.tsv and the page's section, notes and picture.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "informe/cifras/AjusteCola.h"
#include "informe/cifras/Clasificacion.h"
#include "informe/escritura/PaginaInforme.h"

namespace trvx {

// The fit's header lines, and the line on floors when a row of `filas`
// (ranked, strongest first) has one.
std::vector<std::string> LineasCola(const AjusteCola& a, const std::vector<FilaInforme>& filas, std::int32_t S,
                                    double pruebas);

// The same lines put into the report's lines on significance, after the
// definition of p_fwer.
void InsertarLineasCola(std::vector<std::string>& significacion, const AjusteCola& a,
                        const std::vector<FilaInforme>& filas, std::int32_t S, double pruebas);

// The page's section: the levels, the warnings, the notes of its first
// rows and the picture with the strongest rows marked, named by `etiqueta`.
AjustePagina PaginaCola(const AjusteCola& a, const std::vector<FilaInforme>& filas, std::int32_t S, double pruebas,
                        const std::function<std::string(const FilaInforme&)>& etiqueta);

}  // namespace trvx
