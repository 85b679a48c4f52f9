#!/usr/bin/env bash
# Side-by-side timing of `trvx import` and of PLINK 1.9's transposed additive
# recode (`--recode A-transpose`) of the same synthetic binary set, and the
# peak resident memory of the import at two numbers of variants (it must not
# grow with them). Run by hand, not by make bench:
#   sudo apt-get install plink1.9
#   bash bench/comparar_importar.sh build-release/trvx [variants] [individuals]
# PLINK is used as a black-box timing peer only.
set -euo pipefail
binario=$(realpath "${1:?usage: comparar_importar.sh path/to/trvx [variants] [individuals]}")
variantes=${2:-100000}
individuos=${3:-5000}
plink=$(command -v plink1.9 || command -v plink || true)
[ -n "$plink" ] || { echo "plink1.9 is not installed" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Random two-bit genotypes (a quarter missing), half cases, two strata.
python3 - "$dir" "$variantes" "$individuos" <<'PY'
import os, random, sys
dir, m, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
porvariante = (n + 3) // 4
with open(f"{dir}/p.bed", "wb") as f:
    f.write(bytes([0x6C, 0x1B, 0x01]))
    resto = m
    while resto:
        k = min(resto, 4096)
        f.write(random.randbytes(k * porvariante))
        resto -= k
with open(f"{dir}/p.bim", "w") as f:
    f.writelines(f"1\tv{v + 1}\t0\t{v + 1}\tA\tG\n" for v in range(m))
with open(f"{dir}/p.fam", "w") as f:
    f.writelines(f"f{i} i{i} 0 0 1 {1 + i % 2}\n" for i in range(n))
with open(f"{dir}/w.txt", "w") as f:
    f.writelines(f"f{i} i{i} {'norte' if i % 3 else 'sur'}\n" for i in range(n))
PY
# The first tenth of the variants as a set of its own.
decimo=$((variantes / 10))
head -c $((3 + decimo * ((individuos + 3) / 4))) "$dir/p.bed" > "$dir/q.bed"
head -n "$decimo" "$dir/p.bim" > "$dir/q.bim"
cp "$dir/p.fam" "$dir/q.fam"

ahora() { date +%s.%N; }
# Peak resident set size in kB of a command, through GNU time when present,
# else through the shell's getrusage of waited-for children.
pico() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o "$dir/rss" "$@" >/dev/null
    tail -n 1 "$dir/rss"
  else
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  fi
}

t0=$(ahora)
"$plink" --bfile "$dir/p" --recode A-transpose --out "$dir/X" >/dev/null
t1=$(ahora)
rss=$(pico "$binario" import --bfile "$dir/p" --within "$dir/w.txt" --out "$dir/run")
t2=$(ahora)
rm -rf "$dir/run"
rss10=$(pico "$binario" import --bfile "$dir/q" --within "$dir/w.txt" --out "$dir/run")

python3 - "$variantes" "$individuos" "$t0" "$t1" "$t2" "$rss" "$rss10" <<'PY'
import sys
m, n = int(sys.argv[1]), int(sys.argv[2])
t0, t1, t2 = map(float, sys.argv[3:6])
rss, rss10 = int(sys.argv[6]), int(sys.argv[7])
print(f"{m} variants x {n} individuals (two strata)")
print(f"plink1.9 --recode A-transpose: {t1 - t0:.2f} s")
print(f"trvx import:                   {t2 - t1:.2f} s  ({m * n / (t2 - t1) / 1e6:.0f} M genotypes/s)")
print(f"ratio plink time / trvx time:  {(t1 - t0) / (t2 - t1):.2f}")
print(f"trvx import peak resident memory: {rss / 1024:.1f} MB for {m} variants, "
      f"{rss10 / 1024:.1f} MB for {m // 10}")
PY
