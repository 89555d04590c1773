# Entry points: `make test` (install what is missing, build, run every test),
# `make run` (install what is missing, build the program and start it; ARGS="..." passes
# its command line), `make build`, `make install` (PREFIX=/usr/local, DESTDIR for a staged
# tree), `make bench`, `make test-tsan`, `make test-tsan-omp`, `make test-asan`, `make fuzz`.
BUILD   ?= build
TYPE    ?= RelWithDebInfo
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
TEST_ENV ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 25

PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: deps configure build install test run bench test-tsan test-tsan-omp test-asan fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) \
	  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program, its libraries, catalogues and resources below PREFIX/lib/koltoxu, the
# koltoxu command, the desktop entry, icon and DICOM type (cmake/install.cmake).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: build
	cd $(BUILD) && $(TEST_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The program on the current display, with what it loads at start (its button images,
# the message catalogues) built beside it.
ARGS ?=
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target KOLTOXU
	$(BUILD)/bin/KOLTOXU $(ARGS)

# The benchmarks build in a folder of their own, so that build/ keeps KX_BENCH off.
BENCH_BUILD ?= build-bench
bench:
	@scripts/install-deps.sh bench
	$(MAKE) build BUILD=$(BENCH_BUILD) CMAKE_FLAGS="-DKX_BENCH=ON $(CMAKE_FLAGS)"
	@set -e; run() { if [ -z "$$DISPLAY" ]; then xvfb-run -a -s "-screen 0 1280x1100x24" "$$@"; else "$$@"; fi; }; \
	for b in $(BENCH_BUILD)/bench/bench_*; do if [ -x "$$b" ]; then echo "== $$b"; QT_QPA_PLATFORM=xcb run "$$b"; fi; done

# The parallel loops run on one thread in this build (see kx_openmp in CMakeLists.txt).
test-tsan:
	$(MAKE) test BUILD=build-tsan TYPE=Debug CMAKE_FLAGS="-DKX_SANITIZE=thread $(CMAKE_FLAGS)" \
	  TEST_ENV="TSAN_OPTIONS=halt_on_error=1"

# The raster core's tests under ThreadSanitizer with the parallel loops really parallel:
# clang, its OpenMP run-time and the run-time's Archer tool, which tells the sanitizer
# about the run-time's own synchronisation.
TSAN_OMP_BUILD ?= build-tsan-omp
test-tsan-omp:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(TSAN_OMP_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKX_SANITIZE=thread -DKX_TSAN_OPENMP=ON \
	  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache $(CMAKE_FLAGS)
	cmake --build $(TSAN_OMP_BUILD) -j $(JOBS) --target rastercore_tests
	cd $(TSAN_OMP_BUILD) && OMP_TOOL_LIBRARIES=$$(ls /usr/lib/llvm-*/lib/libarcher.so | tail -1) \
	  TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen bin/rastercore_tests

# AddressSanitizer and UndefinedBehaviorSanitizer together; any finding fails the test.
# Outside libraries' false positives are suppressed in scripts/sanitizers/asan.supp only
# (the leak checker's and the thread checker's in testsupport's SanitizerSuppressions.cpp).
test-asan:
	$(MAKE) test BUILD=build-asan TYPE=Debug CMAKE_FLAGS="-DKX_SANITIZE=address,undefined $(CMAKE_FLAGS)" \
	  TEST_ENV="ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$(CURDIR)/scripts/sanitizers/asan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"

# The readers of outside files under libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), each for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=600 for longer
# runs); not part of `make test`.
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKX_FUZZ=ON -DKX_SANITIZE=address,undefined \
	  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kx_fuzz_targets
	fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-tsan build-asan $(TSAN_OMP_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
