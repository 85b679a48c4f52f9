#pragma once
// The style sheet and the sorting script that report.html carries inline.
namespace trvx {

extern const char* const kEstiloPagina;
// Sorts a table of class "ordenable" by the column whose head is clicked
// (or given Enter): ascending, then descending; numbers by value, before any
// text; ties keep the rank order. A row of the rows' table moves with the
// figures under it. Without scripts the rows stay in rank order.
extern const char* const kGuionPagina;

}  // namespace trvx
