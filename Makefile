# The two commands of the README; everything else is CMake presets.
JOBS ?= $(shell nproc)

.PHONY: run test deps release asan tsan bench format format-check clean package package-check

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

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do "$$b"; done

format:
	bash scripts/format.sh

format-check:
	bash scripts/format.sh --check

clean:
	rm -rf build
