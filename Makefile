# The front door: `make play` and `make test` install what is missing, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# The build's own make calls inherit this: without it each of them announces every directory
# it enters and leaves, which buries the lines a person needs.
MAKEFLAGS += --no-print-directory

.PHONY: play test build deps bench clean web play-web test-web

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

$(ASAN_BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUDO_SANITIZE=ON $(CMAKE_ARGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/ludo $(ARGS)

test: build $(ASAN_BUILD)/CMakeCache.txt
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) test-web
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -E 'e2e|durability'
	@# A short monkey pass on the sanitizer build: about a minute here, cut off at five.
	ASAN_OPTIONS=detect_leaks=1 timeout 300 python3 scripts/monkey --ludo $(ASAN_BUILD)/ludo \
	  --events 20000 --seed 1 --out $(ASAN_BUILD)/monkey-failures

# Every benchmark program the build made, one after the other.
bench: build
	@set -e; for b in $(BUILD)/bench/*_bench; do echo "== $$b"; "$$b"; done

# The browser build: the page in build-web/ (emscripten, Chromium and the libraries built for
# WebAssembly are installed or made on the first run, the libraries into a cache folder).
web: deps
	@JOBS=$(JOBS) bash scripts/build-web

play-web: web
	@python3 scripts/serve-web --dir build-web

# The browser tests: headless Chromium on a phone's viewport, touch on.
test-web: web
	@bash scripts/test-web

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-web build-web-cmake
