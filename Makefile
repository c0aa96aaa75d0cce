# make run   — installs what is missing, builds, starts the program in the current directory.
# make test  — the same set-up plus a private X server; builds and runs every test.
# make bench — builds in Release and runs the benchmarks.
SHELL := /bin/bash
ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))
JOBS ?= $(shell nproc)

PACKAGES := build-essential cmake ninja-build pkg-config libgtk2.0-dev libgmp-dev \
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format \
  fonts-dejavu-core fonts-liberation fonts-unfonts-core
TEST_PACKAGES := xvfb xdotool x11-utils x11-xserver-utils imagemagick dbus-daemon \
  at-spi2-core libatk-adaptor libgail-common python3-pyatspi

.PHONY: run test bench deps test-deps build build-test format format-check fuzz clean

# Installs the Debian packages that are missing (a quick dpkg query when none is).
deps:
	@$(ROOT)/tools/install-packages.sh $(PACKAGES)

test-deps:
	@$(ROOT)/tools/install-packages.sh $(PACKAGES) $(TEST_PACKAGES)

build: deps
	@[ -f $(ROOT)/build/build.ninja ] || cmake -S $(ROOT) -B $(ROOT)/build -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAC_TESTS=OFF >/dev/null
	@ninja --quiet -C $(ROOT)/build -j$(JOBS) fractions
	@test -x $(ROOT)/build/fractions

run: build
	@if [ -z "$$DISPLAY" ]; then echo "make run: no display (DISPLAY is not set); start it from a desktop session." >&2; exit 1; fi
	@$(ROOT)/build/fractions

build-test: test-deps
	@[ -f $(ROOT)/build-test/build.ninja ] || cmake -S $(ROOT) -B $(ROOT)/build-test -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DFRAC_WERROR=ON -DFRAC_SANITIZE=ON >/dev/null
	@ninja --quiet -C $(ROOT)/build-test -j$(JOBS)

format-check: deps
	@cd $(ROOT) && files=$$(git ls-files '*.cpp' '*.h') && \
	  clang-format --dry-run --Werror $$files && echo "format: ok"

format: deps
	@cd $(ROOT) && clang-format -i $$(git ls-files '*.cpp' '*.h')

fuzz: test-deps
	@FUZZ_TIME=$${FUZZ_TIME:-15} $(ROOT)/tools/fuzz.sh

test: build-test format-check fuzz
	@cd $(ROOT) && tools/with-xvfb.sh ctest --test-dir build-test --output-on-failure -j$(JOBS) \
	  --schedule-random --timeout 600

bench: test-deps
	@[ -f $(ROOT)/build-bench/build.ninja ] || cmake -S $(ROOT) -B $(ROOT)/build-bench -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DFRAC_TESTS=OFF -DFRAC_BENCH=ON >/dev/null
	@ninja -C $(ROOT)/build-bench -j$(JOBS)
	@for b in $(ROOT)/build-bench/bench/*_bench; do echo "== $$(basename $$b)"; $$b; done
	@echo "== start-up against a bare GTK+ 2 window" && $(ROOT)/tools/with-xvfb.sh $(ROOT)/tools/startup.sh

clean:
	rm -rf $(ROOT)/build $(ROOT)/build-test $(ROOT)/build-bench $(ROOT)/build-fuzz
