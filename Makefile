# Kestran: the two set-up commands are `make run` and `make test`.
SHELL := /bin/bash
BUILD_DIR ?= build
CHECK_DIR ?= build-check
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PROJECT ?= kestran
RUN_TICKS ?= 625

PACKAGES := cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev \
            libphysfs-dev libvorbis-dev libgtest-dev libgmock-dev xvfb xauth xdotool zip unzip
# The benchmarks' peers: Lua 5.4 (linked in) and LuaJIT (run with its JIT off);
# Google Benchmark for the geometry benchmark.
BENCH_PACKAGES := liblua5.4-dev luajit libbenchmark-dev

.PHONY: all deps bench-deps build run edit test check-build bench game docs-images clean

all: build

# Installs whatever Debian packages of $(1) are missing (only possible as root).
define install_missing
	@missing=""; \
	for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages:$$missing (run as root, or install them yourself)"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

bench-deps: deps
	$(call install_missing,$(BENCH_PACKAGES))

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAN_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Prepares build/game from game/ and the generated images and sounds (which
# mirror game/), and compiles the sample game's data there.
game: build
	@rm -rf $(BUILD_DIR)/game && cp -r game $(BUILD_DIR)/game
	@cp -r $(BUILD_DIR)/generated_game/. $(BUILD_DIR)/game/
	cd $(BUILD_DIR)/game && ../kestran -headless -rebuildscripts $(PROJECT) \
	  && ../kestran -headless -rebuildtilesets $(PROJECT) && ../kestran -headless -rebuildtilemaps $(PROJECT)

run: game
	@cd $(BUILD_DIR)/game; \
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -z "$$CI" ]; then \
	  ../kestran -dat; \
	else \
	  echo "No display found: running the game headless for $(RUN_TICKS) ticks; the last frame goes to $(BUILD_DIR)/game/screenshot.png"; \
	  ../kestran -headless -ticks $(RUN_TICKS) -screenshot screenshot.png; \
	fi

# Opens the sample game in the editor (its overview; MAP=FOUNDRY opens that
# map). The editor runs in build/game, where the generated images are; when
# it ends, the maps, tilesets and paths it saved are copied back into game/,
# so that the next `make run` (which starts build/game afresh) plays them
# (the rebuilds leave working-directory copies of some files there, which
# the editor reads and saves in place of the project's own: those win).
edit: build
	@if [ ! -d $(BUILD_DIR)/game/$(PROJECT) ]; then $(MAKE) --no-print-directory game; fi
	@cd $(BUILD_DIR)/game; \
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -z "$$CI" ]; then \
	  ../kestran -edit $(PROJECT) $(MAP); status=$$?; \
	  for item in tilemaps tilesets editor_settings.txt; do \
	    if [ -e $(PROJECT)/$$item ]; then cp -r $(PROJECT)/$$item $(CURDIR)/game/$(PROJECT)/; fi; \
	  done; \
	  if [ -d $(PROJECT)/paths ]; then \
	    rm -rf $(CURDIR)/game/$(PROJECT)/paths.new && cp -r $(PROJECT)/paths $(CURDIR)/game/$(PROJECT)/paths.new && \
	    rm -rf $(CURDIR)/game/$(PROJECT)/paths && mv $(CURDIR)/game/$(PROJECT)/paths.new $(CURDIR)/game/$(PROJECT)/paths; \
	  fi; \
	  for item in tilemaps tilesets; do \
	    if [ -d $$item ]; then cp -r $$item $(CURDIR)/game/$(PROJECT)/; fi; \
	  done; \
	  echo "The maps, tilesets and paths the editor saved are copied back into game/$(PROJECT)."; \
	  exit $$status; \
	else \
	  echo "No display found: the editor needs a window (try: xvfb-run make edit)"; \
	fi

# The whole suite runs under AddressSanitizer and UndefinedBehaviorSanitizer.
check-build: deps
	cmake -S . -B $(CHECK_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTRAN_SANITIZE=ON -DKESTRAN_TESTS=ON
	cmake --build $(CHECK_DIR) -j $(JOBS)

test: check-build
	cd $(CHECK_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ctest --output-on-failure -j $(JOBS)

# Makes the editor's pictures in docs/images again from the headless editor
# (the tests compare the editor's screens with them).
docs-images: check-build
	cd $(CHECK_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KESTRAN_UPDATE_IMAGES=1 \
	  ./tests/kestran_tests --gtest_filter='*Screen*.*'

# Builds and runs every benchmark (Release build) and prints one table
# (kestran_bench runs the geometry, starfield and sprite benchmarks too);
# docs/performance.md explains the figures.
bench: bench-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTRAN_TESTS=OFF -DKESTRAN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/kestran_bench

clean:
	rm -rf $(BUILD_DIR) $(CHECK_DIR) build-bench
