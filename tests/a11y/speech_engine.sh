#!/usr/bin/env bash
# Usage: tests/a11y/speech_engine.sh [--player PROGRAM]
# quillmere --speak with the real engine, headless: Qt's text-to-speech
# through speech-dispatcher (a private one, its audio thrown away) and its
# espeak-ng voices, on Xvfb. Keys are typed with xdotool; speech-dispatcher's
# own log must show that each dialog was handed to the engine and began,
# that a key pressed in the input line stopped a long one, and that a dialog
# in Cyrillic was given a Russian voice.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ -z "${QUILLMERE_A11Y_BUS:-}" ]]; then
    export QUILLMERE_A11Y_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
# shellcheck source=a11y_session.sh
source "$here/a11y_session.sh"
trap A11ySessionCleanup EXIT
trap "exit 1" TERM INT

player="$(BuildDir "$root")/quillmere"
while (($#)); do
    case "$1" in
        --player) player="$(realpath -m "$2")"; shift 2 ;;
        *) Fail "unknown argument $1" ;;
    esac
done
for tool in Xvfb xdotool speech-dispatcher espeak-ng; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (packages: speech-dispatcher espeak-ng xvfb xdotool)"
done
[[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]] ||
    Fail "speech-dispatcher's espeak-ng module is missing (package: speech-dispatcher-espeak-ng)"
# speech-dispatcher's client library scans its list of thousands of voices
# with strstr; AddressSanitizer's checking strstr makes that take minutes.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strstr=0"
# The system's default voice is the C locale's, whatever the machine's.
export LC_ALL=C.UTF-8
unset LANGUAGE

StartA11ySession
StartSpeechDispatcher "logging everything"
log="$sessionDir/speech-dispatcher.log"

# The first dialog is long enough to be still speaking when the key comes.
story="$sessionDir/story"
mkdir -p "$story"
{
    printf '[dialog0]\nmessage='
    for ((k = 1; k <= 60; k++)); do printf 'Alpha sentence %d of a long opening. ' "$k"; done
    printf '\nfirstAnswer=1. North\nfirstDirection=1\n'
    printf '[dialog1]\nmessage=Путь на север ведёт к колодцу.\nfirstAnswer=1. Назад\nfirstDirection=2\n'
    printf '[dialog2]\nmessage=Charlie: back at the crossroads.\n'
} >"$story/game.ini"
printf '#!/bin/sh\nexec "%s" --speak "$@"\n' "$player" >"$sessionDir/speaking"
chmod +x "$sessionDir/speaking"

# WaitForLog PATTERN COUNT: until the log holds COUNT lines matching PATTERN,
# for at most 20 s.
WaitForLog() {
    local tries
    for ((tries = 0; tries < 200; tries++)); do
        (($(grep -c -E -- "$1" "$log" 2>/dev/null || true) >= $2)) && return 0
        PlayerAlive || Fail "the player ended"
        sleep 0.1
    done
    Fail "speech-dispatcher's log has not $2 lines like $1 within 20 s"
}
readonly began='Event from output module while speaking: \|701 BEGIN'
readonly ended='Event from output module while speaking: \|70[23] '

StartPlayer "$sessionDir/speaking" "$story"
WaitForWindow
FocusInput
WaitForLog "$began" 1
timeout 10 xdotool type -- 1 || Fail "could not type 1"
WaitForLog "$ended" 1
timeout 5 xdotool key Return || Fail "could not press Enter"
WaitForLog "$ended" 2
timeout 10 xdotool type -- 1 || Fail "could not type 1"
timeout 5 xdotool key Return || Fail "could not press Enter"
WaitForLog "$ended" 3
/usr/bin/python3 "$here/speech_log.py" "$log"
