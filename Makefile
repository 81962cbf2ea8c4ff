# Two commands for a new user: `make run` and `make check`.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
TEST_DIR := build/test
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

# ccache with precompiled headers needs these; the base dir lets clones in
# other folders share the cache.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all setup release run check build-test fuzz bench install clean

all: release

setup:
	@scripts/setup.sh

release: setup
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/app/orvik-lum

# The benchmarks are built with the tests, not run, so that they keep building.
build-test: setup
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON -DORVIK_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

check: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang on request only, into
# build/fuzz/tests/fuzz/<name>_fuzz (README.md says how to run one).
fuzz:
	@scripts/setup.sh --fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVIK_FUZZ=ON -DORVIK_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target orvik_fuzz

bench: setup
	cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF -DORVIK_BENCH=ON
	cmake --build build/bench -j $(JOBS)

install: release
	cmake --install $(RELEASE_DIR) --prefix $(or $(PREFIX),$(HOME)/.local)

clean:
	rm -rf build
