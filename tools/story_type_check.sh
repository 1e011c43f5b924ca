#!/usr/bin/env bash
# Checks that the installed system knows a story's game.ini: the MIME type
# the package installs is what xdg-mime and GIO say the file is, the player's
# desktop entry is its handler, and xdg-open of the game.ini starts the
# installed player on the story (in its folder). Runs on a private Xvfb
# display with a fresh home, so no setting of the machine's user takes part;
# without a desktop session xdg-open uses its generic way, as on a bare
# window manager. Usage: tools/story_type_check.sh STORY_FOLDER
# For an unpacked package instead of an installed one, set QUILLMERE_PLAYER
# to its player and XDG_DATA_DIRS to its share folder and the system's.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/xvfb_session.sh
story="$(realpath "$1")"
type=application/x-quillmere-story
player="${QUILLMERE_PLAYER:-/usr/games/quillmere}"

opener=""
home="$(mktemp -d)"
Cleanup() {
    if [[ -n "$opener" ]] && kill -0 "$opener" 2>/dev/null; then
        kill "$opener" 2>/dev/null || true
        wait "$opener" 2>/dev/null || true
    fi
    rm -rf "$home"
    SessionCleanup
}
trap Cleanup EXIT
StartXvfb

run=(env -i "PATH=/usr/local/bin:/usr/bin:/bin:/usr/games" "HOME=$home" "DISPLAY=$DISPLAY"
    ${XDG_DATA_DIRS:+"XDG_DATA_DIRS=$XDG_DATA_DIRS"} QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy)

# xdg-mime as scripts and bare desktops ask; GIO as GNOME's file manager does.
said="$("${run[@]}" xdg-mime query filetype "$story/game.ini")"
[[ "$said" == "$type" ]] || Fail "xdg-mime says $story/game.ini is \"$said\", not $type"
echo "xdg-mime query filetype: $said"
said="$("${run[@]}" gio info -a standard::content-type "$story/game.ini" |
    sed -n 's/^ *standard::content-type: //p')"
[[ "$said" == "$type" ]] || Fail "gio info says $story/game.ini is \"$said\", not $type"
echo "gio info: $said"
handler="$("${run[@]}" xdg-mime query default "$type")"
[[ "$handler" == quillmere.desktop ]] || Fail "xdg-mime query default $type says \"$handler\""
echo "handler: $handler"

# xdg-open waits for the player it starts; the player is ended once it runs
# in the story's folder.
"${run[@]}" xdg-open "$story/game.ini" >"$sessionDir/xdg-open.log" 2>&1 &
opener=$!
for ((tries = 0; tries < 150; tries++)); do
    for pid in $(pgrep -x quillmere || true); do
        if [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$player" &&
            "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == "$story" ]]; then
            kill "$pid"
            wait "$opener" 2>/dev/null || true
            opener=""
            echo "xdg-open $story/game.ini: $player ran in $story"
            exit 0
        fi
    done
    kill -0 "$opener" 2>/dev/null ||
        Fail "xdg-open ended without starting $player: $(tail -n 5 "$sessionDir/xdg-open.log")"
    sleep 0.1
done
Fail "xdg-open $story/game.ini did not start $player within 15 s"
