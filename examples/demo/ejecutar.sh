#!/usr/bin/env bash
# Runs the demo: a hard pair scan of the study set in examples/demo/entrada
# with the noise filter on and three workers. Usage:
#   bash examples/demo/ejecutar.sh path/to/trvx
set -euo pipefail
binario=$(realpath "${1:?usage: ejecutar.sh path/to/trvx}")
demo=$(cd "$(dirname "$0")" && pwd)
trabajo=$(pwd)/demo-run

rm -rf "$trabajo"
mkdir -p "$trabajo"
cp -r "$demo/entrada" "$trabajo/entrada"
for d in Resultados ResultadosIntermedios FiltroOK FiltroError ResultadosIntermediosFiltro; do
  mkdir -p "$trabajo/salida/$d"
done
sed -e "s|^RUTA_ENTRADA/\$|$trabajo/entrada/|" -e "s|^RUTA_SALIDA/\$|$trabajo/salida/|" \
  "$demo/DatosEntrada.txt" > "$trabajo/DatosEntrada.txt"

(cd "$trabajo" && "$binario")

echo
echo "Results are in $trabajo/salida:"
(cd "$trabajo/salida" && for f in */*.txt; do
  printf '  %-40s %d result lines\n' "$f" "$(wc -l < "$f")"
done)
echo "Pairs found (variable group variable group):"
cat "$trabajo"/salida/Resultados/Res_*.txt | sed 's/^/  /'
