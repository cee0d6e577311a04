# Everything starts here: `make run` builds and starts the programmer, `make test` builds and
# runs every test. Each target first installs the packages it needs (Debian 12), and only
# those: scripts/setup.sh names the groups.

SHELL := /bin/bash

BUILD      ?= build
PKG_BUILD  ?= build-package
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
TIDY_BUILD ?= build-tidy
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
BUILD_TYPE ?= RelWithDebInfo
ARGS       ?=

# Warnings stay warnings at a desk; .ci/run passes WERROR=ON to every target it calls.
WERROR ?= OFF

SOURCES = $(shell find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)

PROGRAMS = kavprog kavprog-eng kavprog-cli kav-radio-sim

.PHONY: all setup build run run-eng test test-asan test-tsan tidy fuzz format format-check clean \
        package package-test include-check

all: build

# `make setup` installs everything CI needs; `make setup-run`, `setup-test`, ... one group.
setup:
	@bash scripts/setup.sh ci

setup-%:
	@bash scripts/setup.sh $*

# Configures $(BUILD) with the arguments given. A new build folder leaves the tests out until
# `make test` asks for them, since they need packages `make run` does not install; an existing
# one keeps what it was configured with.
configure = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKAV_WERROR=$(WERROR) $(1) >/dev/null

# The four programs only: no test, no benchmark.
build: setup-run
	@$(call configure,$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKAV_BUILD_TESTS=OFF))
	@cmake --build $(BUILD) --target $(PROGRAMS)

run: build
	bash scripts/run.sh $(BUILD)/kavprog $(ARGS)

run-eng: build
	bash scripts/run.sh $(BUILD)/kavprog-eng $(ARGS)

test: setup-test
	@$(call configure,-DKAV_BUILD_TESTS=ON)
	@cmake --build $(BUILD)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j2

# The Debian packages kavprog-cli (command line and virtual radio) and kavprog (the windows),
# built in a folder of their own with Debian's hardening flags, every one of them (bind-now
# too), and without tests or benchmarks.
package: setup-package
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PKG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKAV_WERROR=$(WERROR) \
	    -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PKG_BUILD)
	@rm -f $(PKG_BUILD)/*.deb
	cd $(PKG_BUILD) && cpack -G DEB

# Checks both packages with lintian, installs them here, runs what they installed (the demo
# offscreen), and removes them again.
package-test: package
	bash scripts/package-test.sh $(PKG_BUILD)

# Every program and test, the GUI's offscreen ones too, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Leak checking stays on: Qt and fontconfig leave nothing behind
# that LeakSanitizer reports, so no suppressions are needed.
test-asan: setup-test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAV_BUILD_GUI=ON \
	    -DKAV_SANITIZE=address,undefined -DKAV_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure --timeout 300 -j2

# The threaded tests (label "threaded") under ThreadSanitizer. The GUI stays out: Debian's Qt
# is not built with TSan, so the ordering that Qt's post-event queue gives a queued call (a
# futex mutex inside libQt6Core) is invisible to it, and whatever the transfer worker wrote
# before posting to the window reads as a race about once in twenty runs. The one frame all
# those reports share is the receiving call, where a real race would show too.
test-tsan: setup-test
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAV_BUILD_GUI=OFF \
	    -DKAV_SANITIZE=thread -DKAV_WERROR=$(WERROR) >/dev/null
	@cmake --build $(TSAN_BUILD)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --test-dir $(TSAN_BUILD) -L threaded --no-tests=ignore --output-on-failure --timeout 300 -j2

# clang-tidy over every source of the programs (core, command line, windows) with the checks
# in .clang-tidy, every finding an error. It needs a configured build for compile_commands.json
# and the windows' generated meta-object code, nothing else.
TIDY_FILTER = grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$$'
tidy: setup-lint
	@cmake -S . -B $(TIDY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAV_BUILD_GUI=ON \
	    -DKAV_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(TIDY_BUILD) --target kav_gui_autogen >/dev/null
	@find src/core src/cli src/gui -name '*.cpp' -print0 | sort -z | \
	    xargs -0 -n1 -P2 clang-tidy-14 -p $(TIDY_BUILD) --quiet --warnings-as-errors='*' 2>&1 | \
	    $(TIDY_FILTER); test $${PIPESTATUS[2]} -eq 0 && echo 'clang-tidy: no findings in src'

# Every libFuzzer target for FUZZ_SECONDS over its corpus in fuzz/corpus/<name>.
fuzz: setup-fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DKAV_BUILD_GUI=OFF -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_FUZZERS=ON -DKAV_WERROR=$(WERROR) >/dev/null
	@cmake --build $(FUZZ_BUILD)
	@set -e; for f in $$(find $(FUZZ_BUILD) -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x); do \
	    name=$$(basename $$f); corpus=fuzz/corpus/$${name#fuzz_}; mkdir -p $$corpus; \
	    echo "== $$name for $(FUZZ_SECONDS) s"; \
	    $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus 2>&1 | tail -n 12; \
	    test $${PIPESTATUS[0]} -eq 0; \
	done

format: setup-format
	clang-format -i $(SOURCES)

# Every include names its layer and stays on its floor (core, cli and gui/common, the window
# folders, app).
include-check:
	bash scripts/check-includes.sh

format-check: setup-format
	clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(PKG_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(TIDY_BUILD) $(FUZZ_BUILD)
