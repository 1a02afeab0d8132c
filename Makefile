# The two commands of the README; everything else is CMake presets.
JOBS ?= $(shell nproc)

.PHONY: run test deps release asan tsan bench fuzz fuzz-smoke format format-check tidy clean package package-check

deps:
	bash scripts/install-deps.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: release
	bash scripts/run-app.sh build/release/bin

asan: deps
	cmake --preset asan-ubsan
	cmake --build --preset asan-ubsan -j $(JOBS)

test: asan format-check
	ctest --preset asan-ubsan -j $(JOBS)

# The Debian package of the release build, then the same package unpacked and run.
package: release
	cmake --build --preset release --target package

package-check: package
	bash scripts/check-package.sh build/release

tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# Every figure with its target; a missed target is reported and the other figures still print.
bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target benchmarks bench_generate_picks
	for b in build/bench/bench/bench_*; do "$$b"; done
	-/usr/bin/python3 bench/compare_xlsx.py build/bench/bench/xlsx_timing
	cd build/bench/tests/shell && TZ=Australia/Sydney QT_QPA_PLATFORM=offscreen ../../bin/bench_generate_picks 2>&1 \
	  | grep -E "core:|window:|median"

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS on its corpus, as CI runs them after the tests.
FUZZ_SECONDS ?= 20
fuzz-smoke: fuzz
	bash scripts/run-fuzz.sh $(FUZZ_SECONDS)

format:
	bash scripts/format.sh

format-check:
	bash scripts/format.sh --check

# The naming rules of .clang-tidy over every source under src/, the moc output left out.
tidy: asan
	run-clang-tidy-14 -quiet -j $(JOBS) -extra-arg=-Wno-unknown-warning-option -p build/asan-ubsan '^(?!.*_autogen/).*/src/'

clean:
	rm -rf build
