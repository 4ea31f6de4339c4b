# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: play test test-sanitize build build-sanitize build-fuzz fuzz deps bench screenshots clean web serve-web test-web

deps:
	@scripts/install-deps

build: deps
	@[ -f build/build.ninja ] || cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-sanitize: deps
	@[ -f build-sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)

# In a window with the saved progress in the user's data directory; on a machine without a
# display the autopilot plays two runs offscreen instead, with its own progress and pictures in out/.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then build/runner; else \
	  echo "No display here: the autopilot plays two runs offscreen; pictures and its log go to out/."; \
	  mkdir -p out && build/runner --autoplay --headless --runs 2 --shots out --prefs out/prefs.json \
	    2> out/log.txt || { tail -5 out/log.txt; exit 1; }; fi

test: build
	ctest --preset default -j $(JOBS)

# LeakSanitizer's exit-time tracer crashed on some builds ("Tracer caught signal 11" after a
# passing test) reading a dynamic TLS range it had recorded for a library the GL driver loads,
# left with nonsense bounds: with __tls_get_addr not intercepted it records none. A test that
# failed only by that crash gets one more run; any other failure fails (scripts/sanitize-tests.sh).
test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 scripts/sanitize-tests.sh -j $(JOBS)

build-fuzz: deps
	@[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target at once for FUZZ_SECONDS each (default 60); see scripts/fuzz.sh.
FUZZ_SECONDS ?= 60
fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

bench: build
	@for b in build/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done
	bench/game_fps.sh game 3600
	bench/startup.sh menu
	bench/first_launch.sh

screenshots: build
	scripts/screenshots.sh

# The game for the browser, in build-web/: index.html, runner.js, runner.wasm and runner.data,
# a static folder any web server can serve (README.md, "In a browser").
WEB_JOBS ?= 3
WEB_PORT ?= 8080
export NODE_PATH = /usr/share/nodejs
# The models are converted by the native build's model_convert (the browser has no assimp).
web: deps
	@scripts/install-deps-web
	@[ -f build/build.ninja ] || cmake --preset default
	cmake --build build -j $(WEB_JOBS) --target model_convert
	@[ -f build-web/build.ninja ] || emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-web -j $(WEB_JOBS)

serve-web: web
	@echo "Serving the game at http://127.0.0.1:$(WEB_PORT)/ (the scenes at http://127.0.0.1:$(WEB_PORT)/scenes.html)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build-web

# The browser tests: headless chromium, driven through its DevTools protocol (web/test/).
test-web: web build
	node --test web/test/*.test.js

clean:
	rm -rf build build-sanitize build-fuzz build-web
