#!/usr/bin/env bash
# Wall times of one pair scan run by trvx on one machine and by
# `mpirun -np 4 trvx-mpi` (the same ranges dealt to four ranks), on a
# generated set of 28,501 variables; checks that both write the same files;
# then measures one worker's rate on pairs and on triples and works out what
# bigger scans would take on a cluster. Run by hand:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release --target trvx trvx-mpi
#   bash bench/cluster_pares.sh build-release [variables] [workers]
set -euo pipefail
build=$(realpath "${1:?usage: cluster_pares.sh BUILD_DIR [variables] [workers]}")
variables=${2:-28501}
trabajadores=${3:-16}
casos=460
controles=460
mpirun=(mpirun --oversubscribe)
[ "$(id -u)" -ne 0 ] || mpirun+=(--allow-run-as-root)

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/entrada"

# One study; codes 1..3 with some missing genotypes (0).
python3 - "$dir" "$variables" "$casos" "$controles" <<'PY'
import random, sys
dir, n, nf, nc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
random.seed(11)
def fichero(nombre, individuos):
    with open(f"{dir}/entrada/{nombre}", "w") as f:
        for _ in range(n):
            f.write("".join(random.choice("1112223330" if random.random() < 0.3 else "123")
                            for _ in range(individuos)) + "\n")
fichero("F1.txt", nf)
fichero("C1.txt", nc)
PY

# ejecucion NAME VARIABLES ORDER WORKERS: a run directory over the first
# VARIABLES variables of the set.
ejecucion() {
  local d="$dir/$1"
  mkdir -p "$d"
  for s in Resultados ResultadosIntermedios FiltroOK FiltroError ResultadosIntermediosFiltro; do
    mkdir -p "$d/salida/$s"
  done
  printf '%s\n' "$2" "$3" 0 0 0 1 "$casos" "$controles" "$controles" 0.5 15.13 0 0 "$4" 0 \
    "$dir/entrada/" "$d/salida/" 3.84 0 0 "" > "$d/DatosEntrada.txt"
}
ahora() { date +%s.%N; }
cronometrar() {  # cronometrar DIR COMMAND...: wall seconds of COMMAND run in DIR
  local d=$1; shift
  local t0; t0=$(ahora)
  (cd "$d" && "$@" >/dev/null)
  python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$t0" "$(ahora)"
}

ejecucion solo "$variables" 1 "$trabajadores"
ejecucion mpi "$variables" 1 "$trabajadores"
t_solo=$(cronometrar "$dir/solo" "$build/trvx")
t_mpi=$(cronometrar "$dir/mpi" "${mpirun[@]}" -np 4 "$build/trvx-mpi")
if diff -r "$dir/solo/salida" "$dir/mpi/salida" >/dev/null; then iguales=yes; else iguales=NO; fi

# One worker's rates: pairs over 6,000 variables, triples over 400.
ejecucion pares1 6000 1 1
ejecucion triples1 400 2 1
t_p1=$(cronometrar "$dir/pares1" "$build/trvx")
t_t1=$(cronometrar "$dir/triples1" "$build/trvx")

python3 - "$variables" "$trabajadores" "$t_solo" "$t_mpi" "$iguales" "$t_p1" "$t_t1" \
  "$(ls "$dir/solo/salida/Resultados" | wc -l)" "$(cat "$dir"/solo/salida/Resultados/* | wc -l)" <<'PY'
import sys
n, w = int(sys.argv[1]), int(sys.argv[2])
t_solo, t_mpi = float(sys.argv[3]), float(sys.argv[4])
iguales = sys.argv[5]
t_p1, t_t1 = float(sys.argv[6]), float(sys.argv[7])
ficheros, lineas = sys.argv[8], sys.argv[9]
pares = n * (n - 1) // 2
print(f"all pairs of {n:,} variables ({pares:,} pairs), {w} ranges, 460 cases, 460 controls")
print(f"  trvx                     {t_solo:8.2f} s")
print(f"  mpirun -np 4 trvx-mpi    {t_mpi:8.2f} s")
print(f"  same files: {iguales} ({ficheros} result files, {lineas} result lines)")
rp = 6000 * 5999 / 2 / t_p1
rt = 400 * 399 * 398 / 6 / t_t1
print(f"one worker: {rp:,.0f} pairs/s (6,000 variables, {t_p1:.2f} s), "
      f"{rt:,.0f} triples/s (400 variables, {t_t1:.2f} s)")
nucleos = 10 * 16
for nombre, total, r in (("500,000-variable pair scan", 500000 * 499999 / 2, rp),
                         ("30,000-variable triple scan", 30000 * 29999 * 29998 / 6, rt)):
    s = total / (nucleos * r)
    print(f"  {nombre}: {total:.3g} combinations, on 10 nodes x 16 cores about {s:,.0f} s = {s / 3600:.1f} h")
PY
