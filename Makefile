# Entry points: `make run` starts the editor (through Wine), `make test` runs every test, `make
# build` builds the native release preset used by users and benchmarks, `make bench` runs every
# benchmark on it and prints one table (BENCH_LINES sets the size of the text-store file).
JOBS ?= $(shell nproc)

.PHONY: all setup build build-win32 run test test-host test-win32 bench clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset host >/dev/null
	cmake --build --preset host -j $(JOBS)

build-win32: setup
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

# `make run FILES="a.c b.h"` opens those files. It builds only what it runs: the compiled
# start-up macros (with kovc) and the editor's Windows programs, no tests or benchmarks.
run: setup
	cmake --preset host >/dev/null
	cmake --build --preset host -j $(JOBS) --target macros
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS) --target kovara kovlib kovtools kovbmp kovc shuttle
	@bash scripts/run-editor $(FILES)

# Both test builds run even when the first fails; the result is failure when either failed.
test: setup
	@bash scripts/test-all $(JOBS)

BENCH_LINES ?= 1000000
bench: build
	@bash bench/run-all.sh build/host $(BENCH_LINES)

clean:
	rm -rf build/host build/host-asan build/win32
