#pragma once
// How report.html lays out the rows of report.tsv, whatever the analysis:
// first what a reader decides by (the rank; each variant's id, place and
// genotype; the row's own figure and its significance; the partner test's
// figures; the direction; the row's verdict word), then the table's other
// columns, p_add (which the word says) first among them. The per-study counts and figures open under the row. The layout
// is read from the table's header, so report.tsv keeps its own columns and
// their order; the page does not have to mirror it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

inline constexpr std::size_t kSinColumna = static_cast<std::size_t>(-1);

// A variant of the row: its columns in report.tsv (kSinColumna when absent).
struct ColumnasVariante {
    std::string numero;  // "1", "2", ...: the suffix of its columns
    std::size_t id = kSinColumna, chr = kSinColumna, pos = kSinColumna, genotipo = kSinColumna;
};

// The figures of one study: its number and, per figure, the name without
// the study's suffix ("cases", "OR", "Z2") and the column.
struct ColumnasEstudio {
    std::string numero;
    std::vector<std::pair<std::string, std::size_t>> figuras;
};

// A partner figure p_given_k and the variant k it belongs to.
struct ColumnaDado {
    std::size_t columna = kSinColumna;
    std::size_t variante = kSinColumna;  // index into DisposicionPagina::variantes
};

struct DisposicionPagina {
    std::size_t rango = kSinColumna;
    std::vector<ColumnasVariante> variantes;
    std::vector<std::size_t> decisivas;  // the deciding figures, in the page's order
    bool conVeredicto = false;           // a column of verdict words after them
    std::vector<std::size_t> resto;      // every other column but the studies', in the table's order
    std::vector<ColumnasEstudio> estudios;
    // What the verdict word is read from.
    std::size_t significacion = kSinColumna;  // p_fwer, else p_bonferroni
    std::vector<ColumnaDado> dados;           // p_given_k
    std::size_t masAlla = kSinColumna;        // beyond
    std::size_t pAdd = kSinColumna;           // p_add
};

// The layout of a table of `columnas`; `conVeredicto` for the analyses
// whose rows get a verdict word (the partner test's, a hard pair scan).
DisposicionPagina DisponerColumnas(const std::vector<std::string>& columnas, bool conVeredicto);

// The verdict word of a row, and the variant it names.
struct PalabraVeredicto {
    std::string texto;                    // "" when the row has none
    std::size_t variante = kSinColumna;  // index into DisposicionPagina::variantes
};

// A row's verdict word:
// - "own effect of rsX": a member's p_given is above 0.05 (the largest such
//   member named): its own effect with any partner does as well;
// - beyond <= 0.05: "interaction" when p_add <= 0.05 (stronger than both
//   variants' own effects together), "two effects" when p_add is above it
//   (no more than two single-variable effects together), "beyond either"
//   when the row has no p_add;
// - "not tested": family-wise significant (<= 0.05), without partner figures;
// - none otherwise. Figures are compared as printed.
// A row of K >= 3 variants, whose p_given_k are its members' of K - 1:
// - "beyond every K - 1" (the number): beyond <= 0.05;
// - "own effect of rsX", "own effect of rsX × rsY": the first of the
//   smallest sets of its variants whose every member has p_given above
//   0.05 (ExplicanPosiciones);
// - "not tested" and none as above.
PalabraVeredicto VeredictoFila(const DisposicionPagina& d, const std::vector<std::string>& fila);

// The row as the verdict and the picture name it: "rs3 AG × rs11 AG".
std::string EtiquetaFila(const DisposicionPagina& d, const std::vector<std::string>& fila);

// A variant's place: "chr:pos"; when neither is known, the variable number
// (the id of a variable that variables.tsv does not describe), else "NA".
std::string LugarVariante(const ColumnasVariante& v, const std::vector<std::string>& fila);

}  // namespace trvx
