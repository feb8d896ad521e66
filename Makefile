# Thin wrapper over the CMake presets. `make demo` and `make test` are the README's commands.
JOBS ?= $(shell nproc)

.PHONY: setup build release demo test test-dev test-asan test-presets bench fuzz format clean

setup:
	scripts/setup

build: setup
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

demo: build
	scripts/demo

test: setup test-dev test-asan test-presets

test-dev: build
	ctest --preset dev -j $(JOBS)

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Builds (never runs) the release and fuzz presets, so that `make bench` and `make fuzz`
# cannot break unnoticed.
test-presets: release fuzz

release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	build-release/json_reader_bench
	build-release/conversion_bench
	build-release/markers_bench
	build-release/picture_bench
	cd build-release && ./run_bench

fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

format:
	find engine cli desktop tests bench -name '*.hpp' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-release build-asan build-fuzz
