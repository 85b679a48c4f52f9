#pragma once
// report.html: one self-contained page over the report's files. The run's
// summary, the picture inline, the strongest rows in rank order led by the
// figures a reader decides by (ColumnasPagina.h), each row's per-study
// counts and figures opening under it on a click, the rows the verdict
// names linked from it, the variants behind them with a bar of their
// partners, and how to read it all. Sorting by a click on a column head is
// the one thing that needs scripts. Inline style and script only: nothing
// outside the file is fetched. Every text from the run is escaped, so an id
// or an allele is shown as text, never taken for markup.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "informe/corrida/TablaTexto.h"
#include "salida/FicheroSalida.h"

namespace trvx {

// Rows and variants that a page holds at most.
inline constexpr std::size_t kFilasPagina = 1000;
inline constexpr std::size_t kVariantesPagina = 50;

// The extreme-value fit of the run's permutations, as the page shows it.
struct AjustePagina {
    std::string svg;                   // its picture
    std::vector<std::string> niveles;  // "5%: min_Z2 >= A", ...
    std::vector<std::string> avisos;   // what speaks against trusting it
    // Per row of the page, in rank order: what its p_fwer_ev is when not the
    // fit's own figure within the permutations ("" when it is).
    std::vector<std::string> notas;
};

struct ContenidoPagina {
    TablaTexto filas;                     // report.tsv: its "# " lines and its strongest rows
    std::string rutaFilas;                // where report.tsv was read, for the rows the verdict names
    std::uint64_t filasInforme = 0;       // rows that report.tsv holds
    std::string svg;                      // report.svg as written
    std::optional<TablaTexto> variantes;  // report-variants.tsv, its first rows
    std::uint64_t variantesInforme = 0;   // rows that report-variants.tsv holds
    std::vector<std::string> importacion;  // from the import's log: who was kept and left out
    std::optional<AjustePagina> ajuste;    // the fit of the permutation maxima, when made
    // The partner test's verdict, sentence by sentence, at the top of the
    // page (a pair scan's report); none for the other analyses. The rows it
    // names are in the page's table even past its strongest rows, and it
    // links to them; the table's rows have a verdict word when it is there.
    std::vector<std::string> veredicto;
};

// `texto` with &, <, >, " and ' written as character references.
std::string EscaparHTML(std::string_view texto);

void EscribirPaginaInforme(FicheroSalida& f, const ContenidoPagina& c);

// A report's table of variables: where it is and how many rows it holds.
struct VariantesPagina {
    std::string ruta;
    std::uint64_t filas = 0;
};

// What the page of the run in `dir` shows, read from the report's files as
// written (under whatever names they have until they are renamed into
// place): the table at `rutaTsv`, of `filasTsv` rows, the picture at
// `rutaSvg`, the table of variables when there is one, and DIR/import.log
// when the run was imported. Throws ErrorFatal naming a file that cannot be read.
ContenidoPagina LeerContenidoPagina(const std::string& dir, const std::string& rutaTsv, std::uint64_t filasTsv,
                                    const std::string& rutaSvg, const std::optional<VariantesPagina>& variantes);

}  // namespace trvx
