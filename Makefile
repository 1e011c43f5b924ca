# Short commands for Quillmere. `make test` installs what is missing, builds
# and runs every test; `make play` starts the bundled demo story.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO := examples/demo

# Debian packages, in three lists. Building and playing: the compiler, the
# libraries, the fonts and picture plugins, xdg-open for videos, and ffmpeg,
# which makes the demo's OGG piece and its film (without it they are missing).
PLAY_PACKAGES := build-essential cmake pkg-config \
	qt6-base-dev qt6-speech-dev qt6-declarative-dev qt6-image-formats-plugins fonts-liberation \
	libsdl2-mixer-dev libgraphviz-dev xdg-utils ffmpeg
# The tests (make test): GoogleTest, real X servers, speech, the screen
# reader's interfaces, real editors, the map's renderers, ImageMagick for GIF
# fixtures, the desktop's own readers of our desktop files and MIME type; and
# clang-format for make format.
TEST_PACKAGES := libgtest-dev libgmock-dev xvfb xdotool xauth imagemagick graphviz chromium \
	chromium-driver \
	qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng libao4 \
	at-spi2-core python3-pyatspi dbus-daemon dbus-bin \
	neovim emacs-nox elpa-eglot \
	desktop-file-utils appstream shared-mime-info libfile-mimeinfo-perl libglib2.0-bin \
	clang-format
# CI and packaging (.ci/run, make package, make bench, make fuzz): the
# fuzzers' compiler, the benchmark's peer inih, the Orca walk, the icon's
# renderer, lintian, and pgrep for the checks of the installed package.
CI_PACKAGES := clang libclang-rt-14-dev libinih-dev orca librsvg2-bin lintian procps
PACKAGES := $(PLAY_PACKAGES) $(TEST_PACKAGES) $(CI_PACKAGES)

.PHONY: setup setup-play print-packages build test package play bench fuzz stress stress-ci walk \
	screen-reader screenshot format clean

# Installs the packages of the list given that are missing; quiet when none is.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
		| grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi
endef

# Everything: what make test, make bench, make fuzz and .ci/run need.
setup:
	$(call install_missing,$(PACKAGES))

setup-play:
	$(call install_missing,$(PLAY_PACKAGES))

print-packages:
	@echo $(PACKAGES)

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON \
		-DQUILLMERE_BENCH=ON -DQUILLMERE_STRESS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: setup build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD)/quillmere_<version>_amd64.deb; install it with
# sudo apt install ./$(BUILD)/quillmere_<version>_amd64.deb
package: build
	@cmake --build $(BUILD) --target package | grep -E '^CPack: - package: ' || \
		{ echo "make package: cpack failed" >&2; exit 1; }

# Builds only the player and the demo's media maker; a build folder that
# make build or make test made is used as it is.
play: setup-play
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF -DQUILLMERE_STRESS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quillmere demo_media
	@$(BUILD)/demo_media $(DEMO)
	@cd $(DEMO) && $(abspath $(BUILD))/quillmere

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)

# One walk through the demo story on a real X server (Xvfb), typed with xdotool.
walk: setup build
	@$(BUILD)/demo_media $(DEMO) >/dev/null
	@tools/xvfb_walk.sh

# A walk through a small story with the Orca screen reader listening,
# headless; prints what Orca spoke and how long after Enter.
screen-reader: setup build
	@tests/a11y/orca_walk.sh --player $(BUILD)/quillmere

# The README's picture of the demo window.
screenshot: setup build
	@$(BUILD)/demo_media $(DEMO) >/dev/null
	@tools/screenshot.sh docs/demo.png

# Speed, measured against peers in one run: story loading against inih and a
# plain line count, start-up against a bare Qt window, presenting a picture
# against its bare decode, quillmere-check against the load and its map
# against the dot program (package graphviz, for the bench only), the
# language server's edits and requests against quillmere-check runs,
# author mode's reload from the last write to the repaint, in parts, and
# renumbering and comparing two versions against the load, the player's
# music calls against the real music program, and the HTML map's search in
# headless Chromium at 10,000 dialogs. Prints figures; never fails on a
# timing.
RELEASE := build-release
bench: setup
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target story_load_bench demo_media startup_bench \
		startup_probe startup_floor quillmere-music present_bench check_bench playthrough_bench \
		lsp_bench quillmere-check reload_bench renumber_bench music_calls_bench
	@$(RELEASE)/demo_media $(DEMO) >/dev/null
	@$(RELEASE)/story_load_bench
	@$(RELEASE)/startup_bench
	@$(RELEASE)/present_bench
	@$(RELEASE)/check_bench
	@$(RELEASE)/playthrough_bench $(DEMO)
	@$(RELEASE)/lsp_bench $(DEMO)
	@$(RELEASE)/reload_bench $(DEMO)
	@$(RELEASE)/renumber_bench
	@$(RELEASE)/music_calls_bench
	@python3 tests/check/html_map_browser.py --timing $(RELEASE)/quillmere-check

# The fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ := build-fuzz
FUZZ_SECONDS ?= 200
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DQUILLMERE_FUZZ=ON -DQUILLMERE_TESTS=OFF \
		-DQUILLMERE_BENCH=OFF -DQUILLMERE_STRESS=OFF >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS) --target ini_document_fuzz story_fuzz story_commands_fuzz \
		lsp_server_fuzz
	@fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ)

# Robustness: saves under kill -9, a full disk and unwritable folders, then
# ten CPU-minutes of fuzzing. Fails on a lost save, a crash or a sanitizer
# report.
stress: setup
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target save_fault_stress
	@$(RELEASE)/save_fault_stress
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=200

# The bounded form that CI runs.
stress-ci: setup
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target save_fault_stress
	@$(RELEASE)/save_fault_stress --quick
