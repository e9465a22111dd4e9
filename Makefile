# Korvanta: the two set-up commands are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1
JOBS       ?= $(shell nproc)
ASAN_USER  ?=
CMAKE_GEN  := -G Ninja

.PHONY: run test build deps bench clean asan-test fuzz

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# ARGS: horoscope files to open, e.g. make run ARGS="a.xml b.xml". Without a
# display the program says so on one line and ends (xvfb-run -a make run).
run: build
	@$(BUILD)/bin/korvanta $(ARGS)

# The sanitizer half runs even when the normal build's tests fail, and the
# run fails when either half does. ASAN_USER: run as root, that half (its
# build and its tests) runs as this ordinary account, with an ordinary PATH
# and a home of its own (scripts/as-ordinary-account); .ci/run sets it.
ASAN_HALF = $(if $(ASAN_USER),scripts/as-ordinary-account $(ASAN_USER) $(ASAN_BUILD) \
              make asan-test ASAN_BUILD=$(ASAN_BUILD) JOBS=$(JOBS),$(MAKE) asan-test)

test: build
	status=0; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=1; \
	$(ASAN_HALF) || status=1; \
	exit $$status

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVANTA_SANITIZE=ON -DKORVANTA_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKORVANTA_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# The readers' fuzz targets under libFuzzer with ASan and UBSan (clang), each
# run for FUZZ_SECONDS, FUZZ_JOBS of them side by side; e.g.
# make fuzz FUZZ_SECONDS=600 FUZZ_TARGETS="options aspects" FUZZ_JOBS=2.
fuzz: deps
	@scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_FUZZ=ON -DKORVANTA_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
