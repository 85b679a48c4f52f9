#!/usr/bin/env bash
# Line coverage of the readers reached by the fuzz corpora: builds the
# targets with source-based coverage (no sanitizers) into
# build-fuzz-cobertura/, runs each once over every input of its corpus, and
# prints per target the lines of its readers (the files named on the
# target's "// Readers:" line) that the corpus reached.
#
# usage: fuzz/cobertura.sh [CORPUS_ROOT] [JOBS]   (default fuzz/corpus, 4)
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(cd "${1:-fuzz/corpus}" && pwd)
trabajos=${2:-4}

cmake -S . -B build-fuzz-cobertura -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_COMPILER=clang++-14 -DTRVX_FUZZ=ON -DTRVX_FUZZ_COBERTURA=ON >/dev/null
cmake --build build-fuzz-cobertura -j "$trabajos" >/dev/null

perfiles=build-fuzz-cobertura/perfiles
rm -rf "$perfiles"
mkdir -p "$perfiles"
printf '%-22s %8s %8s %7s  %s\n' target lines missed cover readers
for f in fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    nombre=${n#fuzz_}
    lectores=$(sed -n 's|^// Readers: ||p' "$f")
    [ -d "$raiz/$nombre" ] || continue
    LLVM_PROFILE_FILE="$PWD/$perfiles/$nombre-%p.profraw" \
        "build-fuzz-cobertura/$n" -runs=0 "$raiz/$nombre" >/dev/null 2>&1 || true
    llvm-profdata-14 merge -sparse "$perfiles/$nombre"-*.profraw -o "$perfiles/$nombre.profdata"
    # The TOTAL row: regions, missed, cover, functions, missed, cover, lines, missed, cover, ...
    total=$(llvm-cov-14 report "build-fuzz-cobertura/$n" -instr-profile="$perfiles/$nombre.profdata" $lectores |
            awk '$1 == "TOTAL" {print $8, $9, $10}')
    read -r lineas perdidas cubierta <<<"$total"
    printf '%-22s %8s %8s %7s  %s\n' "fuzz_$nombre" "$lineas" "$perdidas" "$cubierta" "$lectores"
done
