#!/usr/bin/env bash
# Usage: tools/xvfb_walk.sh [--player PROGRAM] [--demo FOLDER] [--by-argument]
# Walks the demo story end to end through the real xcb platform on a private
# Xvfb display: answers, a locked door, save, restart, load, help, an ending
# and exit. The story runs from a temporary copy, so that its save.ini does not
# land in the repository.
#   --player PROGRAM  the player to walk (default: build/quillmere)
#   --demo FOLDER     copy this demo folder, media and all (default: the
#                     repository's, with build/demo_media filling in media)
#   --by-argument     start the player from another working directory with
#                     the story's folder as its argument
# Prints "xvfb walk: N steps passed", or stops at the first failure with a
# message and a non-zero status.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

readonly timeLimit=60
readonly settle=0.6

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=xvfb_session.sh
source "$root/tools/xvfb_session.sh"

storyDir=""
Cleanup() {
    SessionCleanup
    [[ -z "$storyDir" ]] || rm -rf "$storyDir"
}
trap Cleanup EXIT

# Every wait below is a bounded poll and every X call has a timeout; the
# deadline caps their sum.
CheckDeadline() {
    ((SECONDS <= timeLimit)) || Fail "gave up after ${timeLimit} s"
}

steps=0
Passed() {
    CheckDeadline
    steps=$((steps + 1))
    echo "  ok $steps: $1"
}

RequireTools
build="$(BuildDir "$root")"
player="$build/quillmere"
demo=""
startHow=""
while (($#)); do
    case "$1" in
        --player) player="$2"; shift 2 ;;
        --demo) demo="$2"; shift 2 ;;
        --by-argument) startHow=by-argument; shift ;;
        *) Fail "unknown argument $1" ;;
    esac
done
[[ -x "$player" ]] || Fail "$player not found; build it first (make build)"

storyDir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-walk.XXXXXX")"
if [[ -n "$demo" ]]; then
    [[ -f "$demo/game.ini" ]] || Fail "no game.ini in $demo"
    cp -r "$demo/." "$storyDir/"
    rm -f "$storyDir/save.ini"
else
    cp "$root/examples/demo/game.ini" "$storyDir/"
    for folder in pictures music video; do
        if [[ -d "$root/examples/demo/$folder" ]]; then
            cp -r "$root/examples/demo/$folder" "$storyDir/"
        fi
    done
    if [[ -x "$build/demo_media" ]]; then
        made="$("$build/demo_media" "$storyDir" 2>&1)" || Fail "demo_media failed: $made"
    fi
fi
[[ -f "$storyDir/pictures/harbour.png" ]] || Fail "no demo media; build demo_media first"

# Fingerprints of parts of the window at its design size: the picture pane
# (its top 390 rows) and the text pane (the rows above the input line).
shots=""
Fingerprint() {
    local region="$1" file="$shots/fingerprint.png"
    Shoot "$file"
    case "$region" in
        picture) identify -format '%#' "${file}[640x390+0+0]" ;;
        text) identify -format '%#' "${file}[600x200+0+410]" ;;
        above-input) identify -format '%#' "${file}[640x615+0+0]" ;;
    esac
}

Colours() {
    identify -format '%k' "$1"
}

# WaitFor REGION SAME|DIFFERENT FINGERPRINT: polls until the region matches
# (or no longer matches) the fingerprint, for up to 4 s.
WaitFor() {
    local region="$1" relation="$2" expected="$3" tries current
    for ((tries = 0; tries < 20; tries++)); do
        CheckDeadline
        PlayerAlive || Fail "the player ended unexpectedly"
        current="$(Fingerprint "$region")"
        if [[ "$relation" == same && "$current" == "$expected" ]] ||
            [[ "$relation" == different && "$current" != "$expected" ]]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

Command() {
    PlayerAlive || Fail "the player ended before \"$1\""
    TypeCommand "$1"
}

StartXvfb
shots="$sessionDir"
StartPlayer "$player" "$storyDir" "$startHow"
WaitForWindow
Passed "the window \"Quillmere v1.0\" appears"

start=""
for ((tries = 0; tries < 20; tries++)); do
    Shoot "$shots/start.png"
    if (($(Colours "$shots/start.png") > 100)); then
        start="$(identify -format '%#' "$shots/start.png[640x390+0+0]")"
        break
    fi
    sleep 0.2
done
[[ -n "$start" ]] || Fail "the first dialog shows no picture"
Passed "dialog 0 shows its picture"
FocusInput

before="$(Fingerprint picture)"
Command 1
WaitFor picture different "$before" || Fail "answer 1 did not lead to the lighthouse door"
Passed "answer 1 leads on to a new picture"

before="$(Fingerprint above-input)"
Command 1
sleep "$settle"
[[ "$(Fingerprint above-input)" == "$before" ]] || Fail "the locked door (direction 0) changed the screen"
Passed "an answer that leads nowhere changes nothing"

before="$(Fingerprint picture)"
Command 3
WaitFor picture different "$before" || Fail "answer 3 did not lead to the hut"
saved="$(Fingerprint picture)"
before="$(Fingerprint text)"
Command 1
WaitFor text different "$before" || Fail "answer 1 in the hut did not show the next dialog"
[[ "$(Fingerprint picture)" == "$saved" ]] || Fail "a dialog without a picture changed the picture"
Passed "a dialog without a picture keeps the last one"

Command save
for ((tries = 0; tries < 20; tries++)); do
    [[ -s "$storyDir/save.ini" ]] && break
    sleep 0.2
done
[[ -s "$storyDir/save.ini" ]] || Fail "save wrote no save.ini beside the story"
grep -q '^\[save\]' "$storyDir/save.ini" || Fail "save.ini has no [save] section"
grep -Eiq '^currentDialog=5'$'\r''?$' "$storyDir/save.ini" ||
    Fail "save.ini does not hold currentDialog=5: $(tr -d '\r' <"$storyDir/save.ini")"
Passed "save writes save.ini with the position"

Command restart
WaitFor picture same "$start" || Fail "restart did not bring back the first picture"
Passed "restart returns to dialog 0"

Command load
WaitFor picture same "$saved" || Fail "load did not bring back the saved picture"
Passed "load restores the saved picture"

before="$(Fingerprint text)"
Command help
WaitFor text different "$before" || Fail "help showed nothing"
WindowExists || Fail "the window is gone after help"
Shoot "$shots/help.png"
(($(Colours "$shots/help.png") > 100)) || Fail "the window looks blank after help"
Passed "help answers and the window is alive"

# From the ferryman's answer to the ending with the lit lamp: the cliff,
# its top, Hélène, the stair and the lamp room each show a new picture.
for answer in 2 1 1 1 1; do
    before="$(Fingerprint picture)"
    Command "$answer"
    WaitFor picture different "$before" || Fail "answer $answer did not change the picture"
done
Passed "five answers reach an ending"

Command restart
WaitFor picture same "$start" || Fail "restart after the ending did not bring back dialog 0"
Passed "restart after an ending starts again"

Command exit
exitCode=""
for ((tries = 0; tries < 50; tries++)); do
    if ! PlayerAlive; then
        if wait "$playerPid"; then exitCode=0; else exitCode=$?; fi
        break
    fi
    sleep 0.1
done
[[ -n "$exitCode" ]] || Fail "the player still runs 5 s after exit"
playerPid=""
[[ "$exitCode" == 0 ]] || Fail "the player ended with exit code $exitCode"
Passed "exit ends the player with exit code 0"

echo "xvfb walk: $steps steps passed"
