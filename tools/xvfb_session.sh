# shellcheck shell=bash
# Helpers for driving the player on a private Xvfb display; sourced by
# screenshot.sh and xvfb_walk.sh. Needs Xvfb, xdotool and ImageMagick's
# import and identify. The caller sets a trap that runs SessionCleanup.

sessionDir=""
xvfbPid=""
playerPid=""
playerLog=""
window=""

Fail() {
    echo "$(basename "$0"): $*" >&2
    if [[ -n "$playerLog" && -s "$playerLog" ]]; then
        echo "--- player output (last lines) ---" >&2
        tail -n 20 "$playerLog" >&2
    fi
    exit 1
}

RequireTools() {
    local tool
    for tool in Xvfb xdotool import identify; do
        command -v "$tool" >/dev/null || Fail "$tool is missing (packages: xvfb xdotool imagemagick)"
    done
}

# The build folder: $QUILLMERE_BUILD, relative to the repository unless
# absolute, by default build/.
BuildDir() {
    local root="$1" build="${QUILLMERE_BUILD:-build}"
    [[ "$build" = /* ]] || build="$root/$build"
    echo "$build"
}

# Xvfb picks a free display number itself and writes it to the descriptor we
# give it once it accepts connections, so parallel runs never collide.
StartXvfb() {
    sessionDir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-xvfb.XXXXXX")"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$sessionDir/display" >"$sessionDir/xvfb.log" 2>&1 &
    xvfbPid=$!
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        if [[ -s "$sessionDir/display" ]]; then
            DISPLAY=":$(tr -d '[:space:]' <"$sessionDir/display")"
            export DISPLAY
            return 0
        fi
        kill -0 "$xvfbPid" 2>/dev/null || Fail "Xvfb did not start: $(tail -n 3 "$sessionDir/xvfb.log")"
        sleep 0.1
    done
    Fail "Xvfb gave no display number within 10 s"
}

# StartPlayer PROGRAM FOLDER [by-argument]: runs the player on the xcb
# platform with silent audio, its output in the session's log: in FOLDER, or
# with "by-argument" from the session's own folder with FOLDER as its argument.
StartPlayer() {
    local program="$1" folder="$2" how="${3:-}"
    [[ -x "$program" ]] || Fail "$program not found; build it first (make build)"
    playerLog="$sessionDir/player.log"
    if [[ "$how" == by-argument ]]; then
        (cd "$sessionDir" && exec env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$program" "$folder") \
            >"$playerLog" 2>&1 &
    else
        (cd "$folder" && exec env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$program") \
            >"$playerLog" 2>&1 &
    fi
    playerPid=$!
}

PlayerAlive() {
    kill -0 "$playerPid" 2>/dev/null
}

# Waits for the main window by its caption; gives up early if the player ends.
WaitForWindow() {
    local tries
    for ((tries = 0; tries < 150; tries++)); do
        PlayerAlive || Fail "the player ended before its window appeared"
        window="$(timeout 5 xdotool search --onlyvisible --name '^Quillmere v1\.0$' 2>/dev/null | head -n 1 || true)"
        if [[ -n "$window" ]]; then
            return 0
        fi
        sleep 0.1
    done
    Fail "no window \"Quillmere v1.0\" within 15 s"
}

WindowExists() {
    timeout 5 xdotool search --onlyvisible --name '^Quillmere v1\.0$' >/dev/null 2>&1
}

# Without a window manager the keyboard goes where the pointer is and Qt
# activates the window only on a click, so click into the input line at the
# window's bottom edge and leave the pointer there.
FocusInput() {
    local WIDTH HEIGHT X Y SCREEN
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$window")"
    timeout 5 xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - 12)) click 1
    sleep 0.2
    : "$X" "$Y" "$SCREEN"
}

TypeCommand() {
    timeout 10 xdotool type --delay 20 -- "$1" || Fail "could not type \"$1\""
    timeout 5 xdotool key Return || Fail "could not press Enter"
}

Shoot() {
    timeout 10 import -window "$window" "$1" 2>/dev/null || Fail "could not grab the window into $1"
}

# Stops what this session started, the player first, each by its own id.
SessionCleanup() {
    if [[ -n "$playerPid" ]] && kill -0 "$playerPid" 2>/dev/null; then
        kill "$playerPid" 2>/dev/null || true
        sleep 0.2
        kill -9 "$playerPid" 2>/dev/null || true
    fi
    if [[ -n "$xvfbPid" ]] && kill -0 "$xvfbPid" 2>/dev/null; then
        kill "$xvfbPid" 2>/dev/null || true
        wait "$xvfbPid" 2>/dev/null || true
    fi
    if [[ -n "$sessionDir" ]]; then
        rm -rf "$sessionDir"
    fi
}
