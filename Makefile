# make run   — installs what is missing, builds, starts the program in the current directory.
# make test  — the same set-up plus a private X server; builds and runs every test.
# make bench — builds in Release and runs the benchmarks.
SHELL := /bin/bash
# The directory make runs in (make's own path functions split at spaces, so the Makefile's
# location is not taken apart here): run make from the project's root, or with -C.
ROOT := $(CURDIR)
JOBS ?= $(shell nproc)
export JOBS

PACKAGES := build-essential cmake ninja-build pkg-config libgtk2.0-dev libgmp-dev libspeechd-dev \
  gettext libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format \
  fonts-dejavu-core fonts-liberation fonts-unfonts-core
# The screen-reader test runs its own speech server: the espeak-ng module playing into ALSA's
# "null" device through the server's ALSA plugin (no sound card or sound server needed).
# A folder shared over the network is served and mounted twice by the tests themselves (sshfs
# and SMB through FUSE, the SMB server in a network namespace of its own); strace counts the
# file-system operations in `make bench`.
NETWORK_TEST_PACKAGES := fuse3 sshfs openssh-server openssh-client samba smbnetfs util-linux \
  iproute2 python3 strace
TEST_PACKAGES := python3 xvfb xdotool x11-utils x11-xserver-utils imagemagick dbus-daemon \
  at-spi2-core libatk-adaptor libgail-common python3-pyatspi orca speech-dispatcher locales gnumeric poppler-utils \
  speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins libasound2 \
  $(NETWORK_TEST_PACKAGES)

.PHONY: run test bench deps test-deps build build-test format format-check fuzz clean pot po-check

# Installs the Debian packages that are missing (a quick dpkg query when none is).
deps:
	@"$(ROOT)/tools/install-packages.sh" $(PACKAGES)

test-deps:
	@"$(ROOT)/tools/install-packages.sh" $(PACKAGES) $(TEST_PACKAGES)

# tools/build.sh DIR TARGET CMAKE-OPTIONS...: configures DIR once, then builds with Ninja's own
# progress line.
build: deps
	@"$(ROOT)/tools/build.sh" build fractions -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAC_TESTS=OFF
	@"$(ROOT)/tools/build.sh" build frac_translations
	@test -x "$(ROOT)/build/fractions"

run: build
	@if [ -z "$$DISPLAY" ]; then echo "make run: no display (DISPLAY is not set); start it from a desktop session." >&2; exit 1; fi
	@FRACTIONS_LOCALEDIR="$(ROOT)/build/locale" "$(ROOT)/build/fractions"

build-test: test-deps
	@"$(ROOT)/tools/build.sh" build-test all -DCMAKE_BUILD_TYPE=Debug -DFRAC_WERROR=ON \
	  -DFRAC_SANITIZE=ON

format-check: deps
	@cd "$(ROOT)" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror && \
	  echo "format: ok"

format: deps
	@cd "$(ROOT)" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

# The translations: `make pot` makes po/fractions.pot again from the texts marked in the code
# and brings every po/*.po up to it; `make po-check` checks them as `make test` does.
pot: deps
	@"$(ROOT)/tools/update-pot.sh"

po-check: deps
	@"$(ROOT)/tools/po-check.sh"

fuzz: test-deps
	@FUZZ_TIME=$${FUZZ_TIME:-10} "$(ROOT)/tools/fuzz.sh"

test: build-test format-check fuzz
	@cd "$(ROOT)/build-test" && ../tools/with-xvfb.sh ctest --output-on-failure -j$(JOBS) \
	  --schedule-random --timeout 600

bench: test-deps
	@"$(ROOT)/tools/build.sh" build-bench all -DCMAKE_BUILD_TYPE=Release -DFRAC_TESTS=OFF \
	  -DFRAC_BENCH=ON
	@"$(ROOT)/tools/with-xvfb.sh" bash -c 'for b in "$$0"/build-bench/bench/*_bench; do \
	  echo "== $$(basename "$$b")"; "$$b" || exit 1; done; \
	  echo "== start-up against a bare GTK+ 2 window"; "$$0/tools/startup.sh"; \
	  echo "== the class view: a school against an empty folder"; \
	  "$$0/tools/class_startup.sh" || exit 1; \
	  echo "== a class recording in the same second: 16 and 28 windows on 4 sshfs mounts"; \
	  "$$0/build-bench/bench/class_recording_probe"' "$(ROOT)"
	@echo "== file-system operations of a child's actions" && \
	  "$(ROOT)/tools/fileops.sh" "$(ROOT)/build-bench/bench/fileops_probe"

clean:
	rm -rf "$(ROOT)/build" "$(ROOT)/build-test" "$(ROOT)/build-bench" "$(ROOT)/build-fuzz"

# The Debian package, from the source package in debian/: `make deb` builds it on this machine
# with dpkg-buildpackage into build-deb/ (tools/make-deb.sh) and `make test` checks it
# (tests/package/check_deb.sh).
# In clean Debian 12 roots (as root; slow, not part of `make test`; tools/deb-root.sh):
#   make deb-root   the source and binary packages built from scratch, lintian, autopkgtest
#   make deb-i386   cross-built for i386, the display-less tests run under qemu-user
#   make deb-arm64  the same for arm64
DEB_PACKAGES := dpkg-dev debhelper file
DEB_TEST_PACKAGES := lintian desktop-file-utils appstream man-db
DEB_ROOT_PACKAGES := dpkg-dev mmdebstrap arch-test lintian git
.PHONY: deb deb-test-deps clean-deb deb-root deb-i386 deb-arm64
deb: deps
	@"$(ROOT)/tools/install-packages.sh" $(DEB_PACKAGES)
	@"$(ROOT)/tools/make-deb.sh"

deb-test-deps:
	@"$(ROOT)/tools/install-packages.sh" $(DEB_TEST_PACKAGES)

deb-root:
	@"$(ROOT)/tools/install-packages.sh" $(DEB_ROOT_PACKAGES)
	@"$(ROOT)/tools/deb-root.sh" amd64

deb-i386:
	@"$(ROOT)/tools/install-packages.sh" $(DEB_ROOT_PACKAGES)
	@"$(ROOT)/tools/deb-root.sh" i386

deb-arm64:
	@"$(ROOT)/tools/install-packages.sh" $(DEB_ROOT_PACKAGES)
	@"$(ROOT)/tools/deb-root.sh" arm64

build-test: deb-test-deps
test: deb

clean: clean-deb
clean-deb:
	rm -rf "$(ROOT)/build-deb"
