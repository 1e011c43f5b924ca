#!/usr/bin/env bash
# Usage: tools/screenshot.sh OUTPUT.png [COMMAND...]
# Starts the player on the demo story on a private Xvfb display, types each
# COMMAND (for example 1, or help) followed by Enter, and saves a picture of
# the window to OUTPUT.png. Needs build/quillmere and the demo's media
# (build/demo_media examples/demo; it is run here when it exists).
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=xvfb_session.sh
source "$root/tools/xvfb_session.sh"
trap SessionCleanup EXIT

[[ $# -ge 1 ]] || { echo "usage: $0 OUTPUT.png [COMMAND...]" >&2; exit 2; }
output="$(realpath -m "$1")"
shift

RequireTools
build="$(BuildDir "$root")"
demo="$root/examples/demo"
if [[ -x "$build/demo_media" ]]; then
    made="$("$build/demo_media" "$demo" 2>&1)" || Fail "demo_media failed: $made"
fi
[[ -d "$demo/pictures" ]] || Fail "no demo media; run $build/demo_media $demo first"

StartXvfb
StartPlayer "$build/quillmere" "$demo"
WaitForWindow
sleep 0.5
if [[ $# -gt 0 ]]; then
    FocusInput
    for command in "$@"; do
        TypeCommand "$command"
        sleep 0.5
    done
fi
sleep 0.5
PlayerAlive || Fail "the player ended before the picture was taken"
Shoot "$output"
echo "screenshot: $output"
