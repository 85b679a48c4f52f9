/*
 * Holds the report page's style sheet and its table-sorting script as two constants. They meet
 * through names in the page's markup: the script sets aria-sort on a header cell and the style
 * draws the arrow from it, and the class filas tells both that a table keeps each row in a tbody
 * of its own. A name changed in one place must change in the other and in the markup. Opening a
 * row's studies is done by the style alone, without the script.
 */
#include "informe/escritura/EstiloPagina.h"

namespace trvx {

// In a filas table the summary's ::after is stretched over the tbody's first line, which is why
// that line is position: relative: a click anywhere on it opens the details, and links need their
// z-index to stay above it. The tr.estudios line shows only while a details element in its tbody
// is open. The header sticks while div.tabla scrolls, so scroll-margin-top keeps a row reached by
// its anchor from hiding under it. The raw string passes escapes such as \25B2 to the browser
// untouched.
const char* const kEstiloPagina = R"(
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; color: #1a1a1a; background: #ffffff;
       margin: 0 auto; padding: 1em 1em 3em; max-width: 84em; line-height: 1.4; }
h1 { font-size: 1.5em; margin: 0.4em 0 0.2em; }
h2 { font-size: 1.2em; margin: 1.6em 0 0.5em; border-bottom: 1px solid #d0d0d0; padding-bottom: 0.2em; }
ul.resumen { padding-left: 1.2em; margin: 0.3em 0; }
ul.resumen li { margin: 0.15em 0; }
pre.registro { background: #f5f5f5; border: 1px solid #e0e0e0; padding: 0.6em 0.8em; overflow-x: auto;
               font-size: 0.9em; margin: 0.3em 0; }
figure { margin: 0; }
figure svg { max-width: min(100%, 46em); height: auto; border: 1px solid #e0e0e0; }
p.nota { color: #444444; margin: 0.3em 0; }
div.tabla { overflow: auto; max-height: 36em; border: 1px solid #d0d0d0; }
table { border-collapse: collapse; font-size: 0.85em; white-space: nowrap; }
th, td { padding: 0.2em 0.6em; border-bottom: 1px solid #ececec; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
thead th { position: sticky; top: 0; background: #eef2f7; border-bottom: 2px solid #b8c4d4; }
table.ordenable thead th { cursor: pointer; user-select: none; }
table.ordenable thead th:hover { background: #dde5ef; }
th[aria-sort="ascending"]::after { content: " \25B2"; font-size: 0.8em; }
th[aria-sort="descending"]::after { content: " \25BC"; font-size: 0.8em; }
table.ordenable:not(.filas) tbody tr:nth-child(even) { background: #fafafa; }
table.filas { font-size: 0.8em; font-stretch: condensed; }
table.filas th, table.filas td { padding: 0.2em 0.3em; }
table.filas > thead th { white-space: normal; vertical-align: bottom; }
table.filas > tbody:nth-of-type(even) > tr:first-child { background: #fafafa; }
table.filas > tbody > tr:first-child { position: relative; }
table.filas > tbody > tr:first-child:hover { background: #eef2f7; }
table.filas summary { cursor: pointer; }
table.filas summary::after { content: ""; position: absolute; inset: 0; }
table.filas a { position: relative; z-index: 1; }
table.filas > tbody:not(:has(details[open])) > tr.estudios { display: none; }
tr.estudios > td { background: #f3f5f9; padding: 0.3em 0.6em 0.6em 2.2em; border-bottom: 2px solid #d0d8e4; }
table.estudios { font-size: 1em; }
table.estudios thead th { position: static; background: #e4eaf2; }
td.veredicto { white-space: normal; min-width: 6em; }
table.filas > tbody:target > tr:first-child { background: #fff3bf; }
table.filas > tbody { scroll-margin-top: 3em; }
a.a-fila { white-space: nowrap; font-size: 0.9em; }
td.barra { min-width: 14em; }
td.barra span.barra { display: inline-block; height: 0.8em; background: #3b528b; vertical-align: middle;
                      margin-right: 0.4em; }
p.aviso { color: #8a1c1c; background: #fdecea; border-left: 4px solid #c0392b; padding: 0.3em 0.6em; margin: 0.4em 0; }
td[data-nota]::after { content: attr(data-nota); color: #6a1b9a; margin-left: 0.2em; }
dl.lectura dt { font-weight: bold; margin-top: 0.6em; }
dl.lectura dd { margin: 0.1em 0 0 1.2em; }
)";

// Numbers come before texts in both directions: 10, NA, 3 sorts to 3, 10, NA and then to 10, 3,
// NA. valor treats inf by name, since Number does not read it, and refuses blanks, which Number
// would turn into 0. Ties fall back to the order the page was loaded in, because filas is taken
// once, before any sort. Appending moves the existing nodes, so an opened row stays open. The
// tables are looked up as soon as the script runs, so it must come after them in the page.
const char* const kGuionPagina = R"(
(function () {
  function valor(t) {
    if (t === 'inf') return Infinity;
    if (t === '-inf') return -Infinity;
    var x = Number(t);
    return t.trim() !== '' && !isNaN(x) ? x : null;
  }
  function comparar(a, b, sentido) {
    var x = valor(a), y = valor(b);
    if (x !== null && y !== null) return x === y ? 0 : (x < y ? -sentido : sentido);
    if (x !== null) return -1;
    if (y !== null) return 1;
    return a === b ? 0 : (a < b ? -sentido : sentido);
  }
  function preparar(tabla) {
    var cabezas = tabla.tHead.rows[0].cells;
    // The rows' table holds a row to a <tbody>, its figures in each study
    // under it: the bodies move together, sorted by their first line.
    var porCuerpos = tabla.classList.contains('filas');
    var cuerpo = porCuerpos ? tabla : tabla.tBodies[0];
    var filas = Array.prototype.slice.call(porCuerpos ? tabla.tBodies : cuerpo.rows);
    function ordenar(c) {
      var sentido = cabezas[c].getAttribute('aria-sort') === 'ascending' ? -1 : 1;
      for (var k = 0; k < cabezas.length; ++k) cabezas[k].removeAttribute('aria-sort');
      cabezas[c].setAttribute('aria-sort', sentido > 0 ? 'ascending' : 'descending');
      var orden = filas.map(function (f, i) {
        var celda = (porCuerpos ? f.rows[0] : f).cells[c];
        // A cut id sorts by its whole text, which its title holds.
        var texto = !celda ? '' : celda.classList.contains('id') && celda.title ? celda.title : celda.textContent;
        return { texto: texto, rango: i, fila: f };
      });
      orden.sort(function (a, b) { return comparar(a.texto, b.texto, sentido) || a.rango - b.rango; });
      var fragmento = document.createDocumentFragment();
      orden.forEach(function (e) { fragmento.appendChild(e.fila); });
      cuerpo.appendChild(fragmento);
    }
    Array.prototype.forEach.call(cabezas, function (th, c) {
      th.tabIndex = 0;
      th.title = 'sort by ' + th.textContent;
      th.addEventListener('click', function () { ordenar(c); });
      th.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); ordenar(c); }
      });
    });
  }
  Array.prototype.forEach.call(document.querySelectorAll('table.ordenable'), preparar);
})();
)";

}  // namespace trvx
