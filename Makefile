# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)

.PHONY: deps configure build program run test test-debian13 bench package format clean fuzz-deps fuzz

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what `make run` starts: the program, and the tool that makes a new user's location file.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwick tarnwick-mklocation

run: program
	@case "$${QT_QPA_PLATFORM:-}" in offscreen*|minimal*|vnc*|eglfs*|linuxfb*) ;; *) \
	if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "塔恩维克 needs a desktop session: no X11 (or Wayland) display was found. Start it from your desktop." >&2; \
	    exit 1; \
	fi ;; esac
	@bash scripts/first-location-file.sh $(BUILD_DIR)
	@$(BUILD_DIR)/tarnwick

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

# `make test` in a Debian 13 root kept in $(BUILD_DIR)/debian13-root (needs root or sudo; downloads
# several hundred MB once); not part of `make test`.
test-debian13:
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) bash scripts/test-debian13.sh

package: build
	@cd $(BUILD_DIR) && cpack

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

# The fuzz targets (fuzz/), built apart with clang, libFuzzer, ASan and UBSan, each run for
# FUZZ_SECONDS; not part of `make test`.
fuzz-deps:
	@bash scripts/install-deps.sh --fuzz

fuzz: fuzz-deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTARNWICK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target tarnwick_fuzzers
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	@git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format-19 -i

clean:
	@rm -rf --one-file-system $(BUILD_DIR) $(FUZZ_DIR)
