#!/usr/bin/env bash
# The whole path on the example PLINK set: imports it (two strata from
# estratos.txt) into a run directory, runs a hard pair scan there and writes
# the report of the scan. Usage:
#   bash examples/plink/ejecutar.sh path/to/trvx
set -euo pipefail
binario=$(realpath "${1:?usage: ejecutar.sh path/to/trvx}")
ejemplo=$(cd "$(dirname "$0")" && pwd)
trabajo=$(pwd)/plink-run

rm -rf "$trabajo"
echo "1. import"
"$binario" import --bfile "$ejemplo/ejemplo" --within "$ejemplo/estratos.txt" --out "$trabajo" --workers 2
sed 's/^/  /' "$trabajo/import.log"

echo
echo "2. scan (trvx run $trabajo)"
"$binario" run "$trabajo" >/dev/null
echo "  pairs found (variable group variable group, then the variant ids):"
cat "$trabajo"/out/Resultados/Res_*.txt | while read -r x1 g1 x2 g2; do
  id1=$(awk -F'\t' -v v="$x1" '$1 == v { print $2 }' "$trabajo/variables.tsv")
  id2=$(awk -F'\t' -v v="$x2" '$1 == v { print $2 }' "$trabajo/variables.tsv")
  echo "    $x1 $g1 $x2 $g2    $id1 $id2"
done

echo
echo "3. report"
"$binario" report "$trabajo"
echo "  table:   $trabajo/report.tsv"
echo "  picture: $trabajo/report.svg"
echo "  page:    $trabajo/report.html"
echo "  top of the table (some of its columns):"
awk -F'\t' -v cols="rank id_1 genotype_1 id_2 genotype_2 OR_1 Z2_1 OR_2 Z2_2 min_Z2" '
  /^#/ { next }
  !n++ { k = split(cols, want, " "); for (i = 1; i <= NF; i++) at[$i] = i }
  n > 7 { exit }
  { line = "    "; for (j = 1; j <= k; j++) line = line sprintf("%-11s", $(at[want[j]])); sub(/ +$/, "", line); print line }
' "$trabajo/report.tsv"
