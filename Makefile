# The two commands a newcomer needs:
#   make run    install what is missing, build, start the game
#   make test   install what is missing, build, run every test
# Extra:
#   make debug-test   the same suite in a Debug build with ASan + UBSan
#   make bench        build and run the benchmarks
#   make package      build the Debian package (build/package/veldar_*.deb)

BUILD ?= build
TYPE  ?= RelWithDebInfo
JOBS  ?= $(shell nproc)

.PHONY: deps configure build run test debug-test bench package clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@bash scripts/test.sh $(BUILD) $(JOBS)

debug-test:
	@$(MAKE) --no-print-directory test BUILD=build-debug TYPE=Debug

bench: build
	@bash scripts/bench.sh $(BUILD)

package: build
	@cmake --build $(BUILD) --target package
	@ls $(BUILD)/package/veldar_*.deb

clean:
	rm -rf build build-debug
