#!/usr/bin/env bash
# Usage: tests/a11y/orca_walk.sh [--player PROGRAM] [--keep-log FILE]
# Plays a small story with Debian's Orca screen reader listening, headless:
# Xvfb, a private D-Bus session, speech-dispatcher speaking into nothing, Orca
# with its debug log. Commands are typed with xdotool; the log must show that
# Orca spoke what each command added to the text pane exactly once, the first
# dialog when the window appeared, and the error box's message. Prints each
# step with the time from Enter to Orca's speech, then the totals.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

readonly timeLimit=120
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ -z "${QUILLMERE_A11Y_BUS:-}" ]]; then
    export QUILLMERE_A11Y_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
[[ -z "${QUILLMERE_TRACE:-}" ]] || set -x
# shellcheck source=a11y_session.sh
source "$here/a11y_session.sh"

orcaPid=""
keepLog=""
# The steps of the set-up passed so far, for the report of a failure.
readySteps=()
Ready() {
    readySteps+=("$1")
}
# Orca says goodbye before it ends; give it 5 s.
StopOrca() {
    [[ -n "$orcaPid" ]] || return 0
    kill "$orcaPid" 2>/dev/null || true
    local tries
    for ((tries = 0; tries < 50; tries++)); do
        kill -0 "$orcaPid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$orcaPid" 2>/dev/null || true
    wait "$orcaPid" 2>/dev/null || true
    orcaPid=""
}
# What a failed walk saw: how far the set-up came and what Orca last wrote.
ReportFailure() {
    echo "--- set-up steps passed: ${#readySteps[@]} ---" >&2
    ((${#readySteps[@]} == 0)) || printf '  %s\n' "${readySteps[@]}" >&2
    if [[ -s "$sessionDir/a11y-bus" ]]; then
        cat "$sessionDir/a11y-bus" >&2
    fi
    if [[ -s "$sessionDir/orca.log" ]]; then
        # Without a braille display Orca's braille news fill its log.
        echo "--- Orca's log (last lines but braille) ---" >&2
        grep -E '^[0-9:.]+ - ' "$sessionDir/orca.log" | grep -v -- ' - BRAILLE' | tail -n 15 >&2
    fi
}
Cleanup() {
    local status=$?
    if ((status != 0)) && [[ -n "$sessionDir" ]]; then
        ReportFailure
    fi
    StopOrca
    if [[ -n "$keepLog" && -n "$sessionDir" && -f "$sessionDir/orca.log" ]]; then
        cp "$sessionDir/orca.log" "$keepLog"
    fi
    A11ySessionCleanup
}
trap Cleanup EXIT
trap "exit 1" TERM INT

player="$(BuildDir "$root")/quillmere"
while (($#)); do
    case "$1" in
        --player) player="$(realpath -m "$2")"; shift 2 ;;
        --keep-log) keepLog="$(realpath -m "$2")"; shift 2 ;;
        *) Fail "unknown argument $1" ;;
    esac
done
for tool in Xvfb xdotool speech-dispatcher /usr/bin/orca; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (packages: orca speech-dispatcher xvfb xdotool)"
done

StartA11ySession
Ready "X server and the session's own accessibility bus"
StartSpeechDispatcher
Ready "speech-dispatcher"

# Each dialog says something no other one says, so that each is counted.
story="$sessionDir/story"
mkdir -p "$story/pictures"
printf 'not a picture' >"$story/pictures/broken.png"
cat >"$story/game.ini" <<'STORY'
[dialog0]
message=Alpha: you stand at the crossroads.
firstAnswer=1. Go north
secondAnswer=2. Go east
thirdAnswer=3. Open the box
firstDirection=1
secondDirection=2
thirdDirection=3
[dialog1]
message=Bravo: the north road ends at a well.
firstAnswer=1. Go back
firstDirection=0
secondAnswer=2. Climb down
secondDirection=2
[dialog2]
message=Charlie: a dark cellar.
image=missing.png
firstAnswer=1. Back to the start
firstDirection=0
[dialog3]
message=Delta: the box is open.
image=broken.png
STORY

log="$sessionDir/orca.log"
steps="$sessionDir/steps"
: >"$steps"
/usr/bin/python3 "$here/orca_logged.py" "$log" >"$sessionDir/orca.out" 2>&1 &
orcaPid=$!
WaitForLog() {
    local pattern="$1" seconds="$2" tries
    for ((tries = 0; tries < seconds * 10; tries++)); do
        kill -0 "$orcaPid" 2>/dev/null || Fail "Orca ended: $(tail -n 5 "$sessionDir/orca.out")"
        grep -q -- "$pattern" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
WaitForLog "SPEECH OUTPUT: 'Screen reader on." 30 || Fail "Orca did not start within 30 s"
Ready "Orca"

StartPlayer "$player" "$story"
WaitForWindow
Ready "the player's window"
# The player is on the accessibility bus once Orca hears of its application.
WaitForLog "\[application | quillmere\]" 30 || Fail "Orca did not hear of the player within 30 s"
Ready "Orca knows the player"
FocusInput
printf 'first dialog when the window shows\t-\tAlpha: you stand at the crossroads. 1. Go north 2. Go east\n' >>"$steps"
WaitForLog "SPEECH OUTPUT: 'Alpha: you stand" 10 || true

# Step NAME COMMAND TEXT [FIRST]: types the command as a reader would,
# pauses, presses Enter and waits until Orca has begun to speak FIRST (by
# default TEXT), for at most 5 s. TEXT is what must be spoken, blanks and line
# breaks taken as one space.
Step() {
    local name="$1" command="$2" text="$3" first="${4:-$3}"
    PlayerAlive || Fail "the player ended before \"$command\""
    if [[ -n "$command" ]]; then
        timeout 10 xdotool type --delay 60 -- "$command" || Fail "could not type \"$command\""
    fi
    sleep 0.4
    local before
    before="$(grep -c -F -- "SPEECH OUTPUT: '$first" "$log" || true)"
    printf '%s\t%s\t%s\n' "$name" "$(date +%s.%N)" "$text" >>"$steps"
    timeout 5 xdotool key Return || Fail "could not press Enter"
    local tries
    for ((tries = 0; tries < 50; tries++)); do
        (($(grep -c -F -- "SPEECH OUTPUT: '$first" "$log" || true) > before)) && break
        sleep 0.1
    done
    # Anything spoken twice would come now.
    sleep 0.5
}
Step "answer 1" 1 "Bravo: the north road ends at a well. 1. Go back 2. Climb down"
Step "help" help "List of available commands: 1, 2, 3 or 4 - choose the answer in dialog"
Step "an unknown word" xyz "Incorrect command. Type correct comand or help"
Step "answer 2 to a missing picture" 2 "File missing.png not found! Charlie: a dark cellar."
Step "restart" restart "Alpha: you stand at the crossroads."
Step "answer 3 to a broken picture: the error box" 3 \
    "Unable to read image data. Press OK to ignore and risk data corruption." "Unable to read"
# OK closes the box. (Without a window manager the main window is not
# activated again, so Orca hears of no focus there.)
timeout 5 xdotool key Return || Fail "could not press Enter in the error box"

StopOrca
/usr/bin/python3 "$here/orca_speech.py" "$log" "$steps" || Fail "Orca did not speak every step once"
