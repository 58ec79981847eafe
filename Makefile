# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR := $(if $(CI),ON,OFF)
# Compiles go through ccache when it is there (it is installed with the build's packages;
# expanded when a recipe runs, after that install). Paths below this folder are hashed
# relative to it, so a fresh clone elsewhere reuses what an earlier build compiled.
LAUNCHER = $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# The benchmarks are built by `make bench` only.
BENCH ?= OFF
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVARNOK_WERROR=$(WERROR) -DVARNOK_BENCH=$(BENCH) $(LAUNCHER)

.PHONY: all deps test-deps build run quick test test-busy check check-long check-package package format check-format check-sanitizers check-fuzz-corpus fuzz soak churn bench clean install uninstall

all: build

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)

# Builds only the program and its modules (the tests and benchmarks are not needed to run).
run: deps
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "varnok needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop (or under Xvfb)." >&2; \
	  exit 1; \
	fi
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	@echo "building varnok in $(BUILD) (the first build takes a few minutes)"
	cmake --build $(BUILD) --target varnok
	$(BUILD)/src/varnok

# For one user, no root needed: the program's own folder, a menu entry and an icon.
PREFIX ?= $(HOME)/.local/share/varnok
install: build
	@bash scripts/install.sh $(BUILD) "$(PREFIX)"

uninstall:
	@bash scripts/uninstall.sh $(BUILD)

# For every user: varnok_<version>_<arch>.deb, checked by lintian (built -O2 as Debian
# builds, the debugging symbols stripped from the package).
PACKAGE_BUILD ?= build-package
package:
	@bash scripts/install-deps.sh --package
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=$(WERROR) $(LAUNCHER) \
	  -DVARNOK_SYSTEM_PACKAGE=ON -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD)
	rm -f $(PACKAGE_BUILD)/varnok_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	cp $(PACKAGE_BUILD)/varnok_*.deb .
	lintian --fail-on error $$(ls varnok_*.deb)

# The quick gate (a few minutes): formatting, the build, the unit and widget tests and the
# layer rules; no end-to-end test.
quick: test-deps check-format
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -LE 'e2e|long'

# Every test but the long harnesses (churn, killed saves), which `make check` runs.
test: test-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -LE long

# The end-to-end tests while two other processes keep the cores busy.
test-busy: test-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	cd $(BUILD) && bash $(CURDIR)/scripts/busy.sh -n 2 -- ctest --output-on-failure --timeout 900 -L e2e -LE long

# No growth from 50 rounds of churn (threads, files, X clients and resources).
churn: build
	bash scripts/install-deps.sh --test
	cd $(BUILD) && ctest --output-on-failure -R e2e_churn

# Contributors' gate: formatting, the long harnesses, the end-to-end tests on a busy
# machine, both sanitizer builds of the test suite, and the fuzz targets replayed over
# their seeds.
check: check-format check-long test-busy check-sanitizers check-fuzz-corpus check-package

check-long: test-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure --timeout 1200 -L long

check-format: test-deps
	@files=$$(git ls-files '*.cpp' '*.h'); \
	clang-format --dry-run --Werror $$files && echo "formatting: ok"

format:
	clang-format -i $$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

check-sanitizers: test-deps
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DVARNOK_SANITIZE=address -DVARNOK_BENCH=OFF
	cmake --build build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --timeout 600 -LE timing
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DVARNOK_SANITIZE=thread -DVARNOK_BENCH=OFF
	cmake --build build-tsan
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure --timeout 600 -LE timing

check-fuzz-corpus:
	bash scripts/fuzz.sh replay

# The package installed into a fresh Debian root and used there by two users.
check-package: package test-deps
	bash tests/package/test_package.sh $$(ls varnok_*.deb)

# The long run (not in CI): DURATION seconds of clicking, the same of an image wait, then
# CHURN_ROUNDS rounds of churn, on a 1920x1080 screen.
DURATION ?= 3600
CHURN_ROUNDS ?= 500
soak: build
	bash scripts/install-deps.sh --test
	tests/e2e/xsession.sh --size 1920x1080 -- bash tests/soak/soak.sh $(BUILD)/src/varnok \
	  $(BUILD)/tests/click_counter $(DURATION) $(CHURN_ROUNDS)

# Each fuzz target for FUZZ_RUNS executions (not part of any gate: minutes per target).
FUZZ_RUNS ?= 10000000
fuzz:
	bash scripts/fuzz.sh run $(FUZZ_RUNS)

bench:
	$(MAKE) build BENCH=ON
	bash bench/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz $(PACKAGE_BUILD) varnok_*.deb
