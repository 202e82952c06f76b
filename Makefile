# The two commands a newcomer needs:
#   make run    install what the game needs, build, start the game
#   make test   install what the tests need too, build, run every test
# Extra:
#   make console      the rules console, for a person at a terminal
#   make debug-test   the same suite in a Debug build with ASan + UBSan
#   make bench        build and run the benchmarks
#   make package      the Debian source and binary packages, lintian-checked (build/package/)
#   make fuzz         the libFuzzer harnesses, SECONDS=N each (clang, build-fuzz/)
#   make soak         the kill -9 durability check of the profile, KILLS=N, WRITERS=N started together
#   make soak-run     the same for the saved run, KILLS=N (the console, then the game itself)
#   make a11y         the readability audit: contrast, text size and clipping of every screen
#   make web          build the browser version into build-web/ (index.html and its files)
#   make web-dist     what a host serves of it, with .gz and .br copies, in dist-web/
#   make web-test     build it and play through it in headless Chromium
#   make web-bench    its first-load size and its frames in headless Chromium

BUILD ?= build
TYPE  ?= RelWithDebInfo
JOBS  ?= $(shell nproc)
SECONDS ?= 60
KILLS ?= 1000
WRITERS ?= 2

.PHONY: deps test-deps configure build run console test debug-test bench package fuzz soak soak-run a11y web web-dist web-test web-bench clean

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --tests

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

console: build
	@bash scripts/console.sh $(BUILD)

test: test-deps build
	@bash scripts/test.sh $(BUILD) $(JOBS)

debug-test:
	@FUZZ_SECONDS=0 WEB_TEST=0 $(MAKE) --no-print-directory test BUILD=build-debug TYPE=Debug

bench: build
	@bash scripts/bench.sh $(BUILD)

package: test-deps
	@bash scripts/build-deb.sh $(BUILD)/package

fuzz: test-deps
	@bash scripts/fuzz.sh $(SECONDS)

soak: build
	@bash tests/soak/profile_kill_soak.sh $(BUILD) $(KILLS) $(WRITERS)

soak-run: build
	@bash tests/soak/run_kill_soak.sh $(BUILD) $(KILLS)
	@bash tests/soak/game_kill_soak.sh $(BUILD) $$(( $(KILLS) / 5 ))

a11y: test-deps build
	@xvfb-run -a -s "-screen 0 2560x3200x24" python3 tools/a11y/a11y_audit.py --bin $(BUILD)/veldar-dev --out $(BUILD)/a11y

web:
	@bash scripts/build-web.sh build-web

web-dist: web
	@bash scripts/web-dist.sh build-web dist-web

web-test: web configure
	@bash tests/web/run.sh build-web $(BUILD)

web-bench: web
	@bash tests/web/run.sh --bench build-web

clean:
	rm -rf build build-debug build-fuzz build-web dist-web
