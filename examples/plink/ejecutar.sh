#!/usr/bin/env bash
# Imports the example PLINK set (two strata from estratos.txt) into a run
# directory and runs a hard pair scan there. Usage:
#   bash examples/plink/ejecutar.sh path/to/trvx
set -euo pipefail
binario=$(realpath "${1:?usage: ejecutar.sh path/to/trvx}")
ejemplo=$(cd "$(dirname "$0")" && pwd)
trabajo=$(pwd)/plink-run

rm -rf "$trabajo"
"$binario" import --bfile "$ejemplo/ejemplo" --within "$ejemplo/estratos.txt" --out "$trabajo" --workers 2
(cd "$trabajo" && "$binario" >/dev/null)

echo
sed 's/^/  /' "$trabajo/import.log"
echo "Pairs found (variable group variable group, then the variant ids):"
cat "$trabajo"/out/Resultados/Res_*.txt | while read -r x1 g1 x2 g2; do
  id1=$(awk -F'\t' -v v="$x1" '$1 == v { print $2 }' "$trabajo/variables.tsv")
  id2=$(awk -F'\t' -v v="$x2" '$1 == v { print $2 }' "$trabajo/variables.tsv")
  echo "  $x1 $g1 $x2 $g2    $id1 $id2"
done
