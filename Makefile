# Thin wrapper over CMake.
JOBS ?= $(shell nproc)
# Where `make install` puts the program: $(PREFIX)/bin.
PREFIX ?= /usr/local

.PHONY: all test bench demo ejemplo-plink install clean deps fuzz fuzz-run

# Installs what a fresh Debian machine lacks (shared with .ci/run).
deps:
	bash .ci/dependencias

all: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug
	cmake --build build -j $(JOBS)

test: all
	cd build && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target trvx trvx_bench
	./build-release/trvx_bench

demo: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target trvx
	bash examples/demo/ejecutar.sh build-release/trvx

# The example PLINK set through import, scan and report, in plink-run/.
ejemplo-plink: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target trvx
	bash examples/plink/ejecutar.sh build-release/trvx

# Installs trvx, and trvx-mpi where MPI is found.
install: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target programas
	cmake --install build-release --prefix "$(PREFIX)"

# The readers' fuzz targets, built with clang under the fuzzer and the
# sanitizers into build-fuzz/fuzz_<name>; `make fuzz-run FUZZ_SECONDS=N` runs
# each for N seconds from its corpus, FUZZ_JOBS at once, and fails on any
# finding.
FUZZ_SECONDS ?= 20
FUZZ_JOBS ?= 4
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_COMPILER=clang++-14 -DTRVX_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

fuzz-run: fuzz
	bash fuzz/ejecutar.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build build-release build-asan build-fuzz build-fuzz-cobertura
