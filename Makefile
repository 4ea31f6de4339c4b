# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: play test test-sanitize build build-sanitize deps bench clean

deps:
	@scripts/install-deps

build: deps
	@[ -f build/build.ninja ] || cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-sanitize: deps
	@[ -f build-sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)

play: build
	build/runner

test: build
	ctest --preset default -j $(JOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j $(JOBS)

bench: build
	@for b in build/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done
	bench/game_fps.sh game 3600
	bench/startup.sh menu

clean:
	rm -rf build build-sanitize
