#pragma once
// The verdict at the top of a combination scan's report.html: in plain
// words, how many rows are family-wise significant, how many of them the
// partner test finds beyond every member (the strongest named), which
// variants' own effects explain their rows; for pairs, by the test against
// the main-effects model (p_add), which of the rest are interactions and
// which no more than two single-variable effects together; for larger
// combinations, which sets of several variants explain their rows; or that
// a test was not run, and how to run it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "informe/cifras/CompanerosInforme.h"

namespace trvx {

struct FilaVeredicto {
    std::string etiqueta;           // the row as the picture names it
    std::vector<std::int32_t> v;    // its variables
    std::vector<double> pDado;      // p_given_1 .. p_given_K
    double pAdd = 0;                // pairs: p_add; NaN when the row has none
    std::string sinPAdd;            // why not, and the command that tests it
    std::vector<Miembro> explican;  // ExplicanFila
};

struct DatosVeredicto {
    std::string criterio;              // "p_fwer" or "p_bonferroni"
    std::uint64_t significativas = 0;  // family-wise significant rows the report keeps
    bool ejecutada = false;            // partners.tsv was there
    std::vector<FilaVeredicto> probadas;  // significant rows with both figures, strongest first
    std::function<std::string(std::int32_t)> nombre;  // a variable's id
    std::string orden;                 // the command that runs the test
    std::string masMiembros;           // the command that tests the rows past the members' limit, if any
    int K = 2;                         // the variables of a row
};

// The paragraph's sentences.
std::vector<std::string> RedactarVeredicto(const DatosVeredicto& d);

// The tested rows of `sel` as the verdict reads them; `etiqueta` names a
// row, `aditivo` gives its p_add and, when NaN, why.
std::vector<FilaVeredicto> FilasVeredicto(
    const std::vector<FilaInforme>& filas, const SeleccionCompaneros& sel, const FigurasCompaneros& fig,
    const std::function<std::string(const FilaInforme&)>& etiqueta,
    const std::function<std::pair<double, std::string>(const FilaInforme&)>& aditivo);

}  // namespace trvx
