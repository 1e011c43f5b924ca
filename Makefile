# Short commands for Quillmere. `make test` installs what is missing, builds
# and runs every test; `make play` starts the bundled demo story.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO := examples/demo

PACKAGES := build-essential cmake clang libclang-rt-14-dev clang-format \
	qt6-base-dev qt6-image-formats-plugins fonts-liberation \
	libsdl2-mixer-dev libgtest-dev libgmock-dev libbenchmark-dev libinih-dev \
	ffmpeg imagemagick icnsutils xvfb xdotool xauth

.PHONY: setup build test play bench stress stress-ci walk screenshot format clean

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
		| grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: setup build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: setup build
	@$(BUILD)/demo_media $(DEMO)
	@cd $(DEMO) && ../../$(BUILD)/quillmere

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)

# One walk through the demo story on a real X server (Xvfb), typed with xdotool.
walk: setup build
	@$(BUILD)/demo_media $(DEMO) >/dev/null
	@tools/xvfb_walk.sh

# The README's picture of the demo window.
screenshot: setup build
	@$(BUILD)/demo_media $(DEMO) >/dev/null
	@tools/screenshot.sh docs/demo.png
