# The two entry points of the README: `make demo` (the main job) and `make test` (every test).
JOBS ?= $(shell nproc)

.PHONY: setup demo test bench clean

setup:
	@./scripts/setup.sh

demo: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/demo.sh build/release

test: setup
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug

bench: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/bench.sh build/release

clean:
	rm -rf build
