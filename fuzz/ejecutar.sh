#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ for SECONDS seconds, JOBS targets at
# once, each from a copy of its corpus fuzz/corpus/<name>/ (so the committed
# corpus is not grown by the run) with a seed drawn now, and the target's
# dictionary fuzz/<name>.dict when there is one. Fails when any target has a
# finding: a crash, a sanitizer report, a leak, a timeout, running out of
# memory, or an input that breaks what the target asserts. Findings are kept
# under build-fuzz/hallazgos/, logs under build-fuzz/registros/. With
# FUZZ_CORPUS_SALIDA set, the corpora the run grows are kept there (one
# folder per target) instead of being removed.
#
# usage: fuzz/ejecutar.sh SECONDS [JOBS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

segundos=${1:?usage: fuzz/ejecutar.sh SECONDS [JOBS] [TARGET...]}
trabajos=${2:-4}
shift $(( $# >= 2 ? 2 : 1 ))
objetivos=("$@")
if [ ${#objetivos[@]} -eq 0 ]; then
    for f in fuzz/fuzz_*.cpp; do
        n=$(basename "$f" .cpp)
        objetivos+=("${n#fuzz_}")
    done
fi

# The targets' files live in memory where the machine offers it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p build-fuzz/hallazgos build-fuzz/registros
if [ -n "${FUZZ_CORPUS_SALIDA:-}" ]; then
    trabajo=$FUZZ_CORPUS_SALIDA
    mkdir -p "$trabajo"
else
    trabajo=$(mktemp -d "${TMPDIR:-/tmp}/trvx-fuzz-corpus-XXXXXX")
    trap 'rm -rf "$trabajo"' EXIT
fi

uno() {
    local nombre=$1 segundos=$2 trabajo=$3
    local binario=build-fuzz/fuzz_$nombre
    local corpus=$trabajo/$nombre
    local semilla
    semilla=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    semilla=$(( semilla % 2147483647 + 1 ))
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$nombre" ]; then cp -r "fuzz/corpus/$nombre/." "$corpus/"; fi
    local opciones=(-max_total_time="$segundos" -seed="$semilla" -timeout=10 -rss_limit_mb=2048
                    -max_len=65536 -print_final_stats=1
                    -artifact_prefix="$PWD/build-fuzz/hallazgos/$nombre-")
    if [ -f "fuzz/$nombre.dict" ]; then opciones+=(-dict="$PWD/fuzz/$nombre.dict"); fi
    local registro=build-fuzz/registros/$nombre.log
    if "$binario" "${opciones[@]}" "$corpus" >"$registro" 2>&1; then
        local ejecuciones
        ejecuciones=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -n 1)
        echo "fuzz_$nombre: seed $semilla, ${ejecuciones:-?} executions in ${segundos} s, no finding"
    else
        echo "fuzz_$nombre: seed $semilla: FINDING (see $registro)"
        grep -E "^(==[0-9]+==ERROR|SUMMARY|fuzz finding|artifact_prefix|Test unit written)" "$registro" | head -n 8
        return 1
    fi
}
export -f uno

printf '%s\n' "${objetivos[@]}" |
    xargs -P "$trabajos" -I{} bash -c 'uno "$@"' _ {} "$segundos" "$trabajo"
