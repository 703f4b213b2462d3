# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@# Files added to a globbed folder do not re-run moc by themselves: drop the moc stamp of every
	@# target whose file list changed at this configure.
	@find $(BUILD_DIR) -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json' | while read -r info; do \
	    dir=$$(dirname "$$info"); stamp="$$(dirname "$$(dirname "$$dir")")/$$(basename "$$dir" .dir)/timestamp"; \
	    if [ -f "$$stamp" ] && [ "$$info" -nt "$$stamp" ]; then rm -f "$$stamp"; fi; \
	done

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@case "$${QT_QPA_PLATFORM:-}" in offscreen*|minimal*|vnc*|eglfs*|linuxfb*) ;; *) \
	if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "塔恩维克 needs a desktop session: no X11 (or Wayland) display was found. Start it from your desktop." >&2; \
	    exit 1; \
	fi ;; esac
	@$(BUILD_DIR)/tarnwick

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
