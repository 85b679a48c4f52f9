#!/usr/bin/env bash
# Side-by-side timing of a hard pair scan of trvx (one worker) and the
# case/control epistasis screen of PLINK 1.9 (--fast-epistasis, one thread)
# on the same individuals and variables. Run by hand, not by make bench:
#   sudo apt-get install plink1.9
#   bash bench/comparar_plink.sh build-release/trvx [variables]
# Prints pairs per second of each program and their ratio. PLINK is used as
# a black-box timing peer only.
set -euo pipefail
binario=$(realpath "${1:?usage: comparar_plink.sh path/to/trvx [variables]}")
variables=${2:-5000}
casos=460
controles=460
plink=$(command -v plink1.9 || command -v plink || true)
[ -n "$plink" ] || { echo "plink1.9 is not installed" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/entrada"
for d in Resultados ResultadosIntermedios FiltroOK FiltroError ResultadosIntermediosFiltro; do
  mkdir -p "$dir/salida/$d"
done

# The same genotypes in both formats: code 1, 2, 3 are AA, AB, BB; 0 missing.
python3 - "$dir" "$variables" "$casos" "$controles" <<'PY'
import random, sys
dir, n, nf, nc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
random.seed(1)
individuos = nf + nc
codigos = [[random.choice("1112223330" if random.random() < 0.3 else "123") for _ in range(individuos)]
           for _ in range(n)]
with open(f"{dir}/entrada/F1.txt", "w") as f:
    f.writelines("".join(c[:nf]) + "\n" for c in codigos)
with open(f"{dir}/entrada/C1.txt", "w") as f:
    f.writelines("".join(c[nf:]) + "\n" for c in codigos)
alelos = {"1": "A A", "2": "A B", "3": "B B", "0": "0 0"}
with open(f"{dir}/p.map", "w") as f:
    f.writelines(f"1 v{v + 1} 0 {v + 1}\n" for v in range(n))
with open(f"{dir}/p.ped", "w") as f:
    for j in range(individuos):
        fen = 2 if j < nf else 1
        f.write(f"i{j} i{j} 0 0 1 {fen} " + " ".join(alelos[codigos[v][j]] for v in range(n)) + "\n")
PY

cat > "$dir/DatosEntrada.txt" <<EOP
$variables
1
0
0
0
1
$casos
$controles
$controles
0.5
15.13
0
0
1
0
$dir/entrada/
$dir/salida/
3.84
0
0

EOP

"$plink" --file "$dir/p" --make-bed --out "$dir/p" >/dev/null

ahora() { date +%s.%N; }
t0=$(ahora)
"$plink" --bfile "$dir/p" --fast-epistasis --threads 1 --allow-no-sex --out "$dir/epi" >/dev/null
t1=$(ahora)
(cd "$dir" && "$binario" >/dev/null)
t2=$(ahora)

python3 - "$variables" "$t0" "$t1" "$t2" <<'PY'
import sys
n = int(sys.argv[1]); t0, t1, t2 = map(float, sys.argv[2:])
pares = n * (n - 1) / 2
p, t = pares / (t1 - t0), pares / (t2 - t1)
print(f"{n} variables, {pares:.0f} pairs, 920 individuals (460 cases, 460 controls)")
print(f"plink1.9 --fast-epistasis --threads 1: {t1 - t0:.2f} s, {p / 1e6:.2f} M pairs/s")
print(f"trvx hard pair scan, 1 worker (9 genotype groups per pair): {t2 - t1:.2f} s, {t / 1e6:.2f} M pairs/s")
print(f"ratio trvx / plink: {t / p:.2f}")
PY
