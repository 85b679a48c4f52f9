#!/usr/bin/env bash
# Side-by-side timing of the hard pair scan of trvx and the case/control
# epistasis screen of PLINK 1.9 (--fast-epistasis) on the same individuals
# and variables, on one core and on all cores. Run by hand, not by make bench:
#   sudo apt-get install plink1.9
#   bash bench/comparar_plink.sh build-release/trvx [variables] [cores] [individuals]
# Without an individual count the set is shaped like real genotypes: 2
# studies of 233 cases and 227 controls (PLINK sees all 920 individuals),
# allele frequencies 0.05..0.5 in Hardy-Weinberg proportions, 1% missing.
# With one (5000, 10000, ...) it is PLINK's --dummy set of that many
# individuals (random case/control status, 1% missing) in two strata (the
# individuals taken in turn), turned into a run directory by trvx import.
# trvx runs with Z2 >= 10.83 and correction 0.5. Prints the seconds and
# pairs per second of each run and the ratios, from runs side by side (see
# below). PLINK is used as a black-box timing peer only.
set -euo pipefail
binario=$(realpath "${1:?usage: comparar_plink.sh path/to/trvx [variables] [cores] [individuals]}")
variables=${2:-28501}
nucleos=${3:-$(nproc)}
individuos=${4:-}
plink=$(command -v plink1.9 || command -v plink || true)
[ -n "$plink" ] || { echo "plink1.9 is not installed" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/entrada"
for d in Resultados ResultadosIntermedios FiltroOK FiltroError ResultadosIntermediosFiltro; do
  mkdir -p "$dir/salida/$d"
done

if [ -n "$individuos" ]; then
  # PLINK's own random set, two strata, imported by trvx.
  "$plink" --dummy "$individuos" "$variables" 0.01 --make-bed --out "$dir/p" >/dev/null
  awk '{ print $1, $2, (NR % 2) + 1 }' "$dir/p.fam" > "$dir/estratos.txt"
  rm -rf "$dir/entrada" "$dir/salida"
  "$binario" import --bfile "$dir/p" --within "$dir/estratos.txt" --threshold 10.83 --correction 0.5 \
    --workers 1 --out "$dir/corrida" >/dev/null
  corrida=$dir/corrida
  descripcion="$individuos individuals (PLINK --dummy, two strata)"
  datos() {  # the worker count (line 14 of DatosEntrada.txt) set to $1
    awk -v n="$1" 'NR == 14 { $0 = n } { print }' "$corrida/DatosEntrada.txt" > "$corrida/d.tmp"
    mv "$corrida/d.tmp" "$corrida/DatosEntrada.txt"
  }
else
python3 - "$dir" "$variables" <<'PY'
import random, sys
dir, n = sys.argv[1], int(sys.argv[2])
random.seed(1)
grupos = [("F1", 233, 2), ("C1", 227, 1), ("F2", 233, 2), ("C2", 227, 1)]
frecuencias = [random.uniform(0.05, 0.5) for _ in range(n)]
def fila(p, m):
    pesos = [(1 - p) ** 2 * 0.99, 2 * p * (1 - p) * 0.99, p * p * 0.99, 0.01]
    return "".join(random.choices("1230", weights=pesos, k=m))
lineas = {g: [fila(frecuencias[v], m) for v in range(n)] for g, m, _ in grupos}
for g, _, _ in grupos:
    with open(f"{dir}/entrada/{g}.txt", "w") as f:
        f.writelines(l + "\n" for l in lineas[g])
alelos = {"1": "A A", "2": "A B", "3": "B B", "0": "0 0"}
with open(f"{dir}/p.map", "w") as f:
    f.writelines(f"1 v{v + 1} 0 {v + 1}\n" for v in range(n))
with open(f"{dir}/p.ped", "w") as f:
    for g, m, fenotipo in grupos:
        columnas = lineas[g]
        for j in range(m):
            f.write(f"{g}_{j} {g}_{j} 0 0 1 {fenotipo} " + " ".join(alelos[columnas[v][j]] for v in range(n)) + "\n")
PY

datos() {  # DatosEntrada.txt for a pair scan with $1 workers
cat > "$dir/DatosEntrada.txt" <<EOP
$variables
1
0
0
0
2
233
227
227
0.5
10.83
0
0
$1
0
$dir/entrada/
$dir/salida/
3.84
0
0

EOP
}
  "$plink" --file "$dir/p" --make-bed --out "$dir/p" >/dev/null
  corrida=$dir
  descripcion="920 individuals (2 studies of 233 cases and 227 controls)"
fi

ahora() { date +%s.%N; }
medir() {  # seconds of a command
  local t0; t0=$(ahora); "$@" >/dev/null; python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t0" "$(ahora)"
}
# The machine's speed may drift from one minute to the next, so the two
# programs run side by side: on all cores three rounds of PLINK then trvx
# (the median of the rounds' ratios); on one core PLINK between two trvx
# runs (against their mean).
datos "$nucleos"
pn=() tn=()
for ronda in 1 2 3; do
  pn+=("$(medir "$plink" --bfile "$dir/p" --fast-epistasis --threads "$nucleos" --allow-no-sex --out "$dir/epin")")
  tn+=("$(cd "$corrida" && medir "$binario")")
done
datos 1
t1a=$(cd "$corrida" && medir "$binario")
p1=$(medir "$plink" --bfile "$dir/p" --fast-epistasis --threads 1 --allow-no-sex --out "$dir/epi1")
t1b=$(cd "$corrida" && medir "$binario")

python3 - "$variables" "$nucleos" "$p1" "$t1a" "$t1b" "${pn[*]}" "${tn[*]}" "$descripcion" <<'PY'
import statistics, sys
n, c = int(sys.argv[1]), int(sys.argv[2])
p1, t1a, t1b = map(float, sys.argv[3:6])
pn, tn = [list(map(float, a.split())) for a in sys.argv[6:8]]
t1 = (t1a + t1b) / 2
pares = n * (n - 1) / 2
print(f"{n} variables, {pares:.0f} pairs, {sys.argv[8]}")
print(f"plink1.9 --fast-epistasis --threads 1: {p1:.2f} s, {pares / p1 / 1e6:.2f} M pairs/s")
print(f"trvx hard pair scan, 1 worker, before and after: {t1a:.2f} s, {t1b:.2f} s, {pares / t1 / 1e6:.2f} M pairs/s")
for r, (p, t) in enumerate(zip(pn, tn), 1):
    print(f"round {r}: plink1.9 --threads {c} {p:.2f} s, trvx {c} workers {t:.2f} s ({pares / t / 1e6:.2f} M pairs/s),"
          f" trvx / plink = {p / t:.1f}")
print(f"one core: trvx / plink = {p1 / t1:.1f}")
print(f"{c} cores: trvx / plink = {statistics.median(p / t for p, t in zip(pn, tn)):.1f} (median of the rounds)")
print(f"trvx {c} workers / 1 worker = {t1 / statistics.median(tn):.1f}")
PY
