#!/usr/bin/env bash
# Usage: tools/xvfb_video_wait.sh [--player PROGRAM]
# Plays a story's video on a private Xvfb display through a video player
# registered as the desktop's default for MP4 (a script that stays until the
# test lets it go), and checks on the real xcb platform that while it plays
# the window repaints after another window covered it, that what is typed
# meanwhile is not run afterwards, and that the player answers once the video
# has ended. Prints "xvfb video wait: passed".
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=xvfb_session.sh
source "$root/tools/xvfb_session.sh"

coverPid=""
Cleanup() {
    [[ -z "$coverPid" ]] || kill "$coverPid" 2>/dev/null || true
    [[ -z "${story:-}" ]] || touch "$story/finish"
    SessionCleanup
    [[ -z "${story:-}" ]] || rm -rf "$story"
}
trap Cleanup EXIT

RequireTools
player="$(BuildDir "$root")/quillmere"
[[ "${1:-}" != --player ]] || player="$2"
[[ -x "$player" ]] || Fail "$player not found; build it first (make build)"
for tool in ffmpeg display; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (packages: ffmpeg imagemagick)"
done

story="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-video.XXXXXX")"
mkdir -p "$story/pictures" "$story/video" "$story/home/share/applications" "$story/home/config"
/usr/bin/convert -size 640x400 xc:'#20c040' "$story/pictures/green.png"
/usr/bin/convert -size 1024x768 xc:'#ff00ff' "$story/cover.png"
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=black:s=32x32:d=0.2:r=10 -c:v mpeg4 \
    "$story/video/clip.mp4"
cat >"$story/game.ini" <<'EOF'
[dialog0]
message=start
image=green.png
firstAnswer=watch
firstDirection=1
[dialog1]
message=after the video
video=clip.mp4
firstAnswer=on
firstDirection=2
[dialog2]
message=skipped unseen
EOF
cat >"$story/home/handler" <<EOF
#!/bin/sh
: > '$story/started'
for i in \$(seq 200); do [ -e '$story/finish' ] && exit 0; sleep 0.1; done
EOF
chmod +x "$story/home/handler"
printf '[Desktop Entry]\nType=Application\nName=Waiting player\nExec=%s %%f\nMimeType=video/mp4;\n' \
    "$story/home/handler" >"$story/home/share/applications/waiting.desktop"
printf '[Default Applications]\nvideo/mp4=waiting.desktop\n' >"$story/home/config/mimeapps.list"

# The colour at the middle of the picture pane, as the screen shows it.
PictureColour() {
    local WIDTH HEIGHT X Y SCREEN
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$window")"
    : "$WIDTH" "$HEIGHT" "$SCREEN"
    timeout 10 import -window root -crop "1x1+$((X + 320))+$((Y + 200))" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

StartXvfb
export XDG_DATA_HOME="$story/home/share" XDG_CONFIG_HOME="$story/home/config"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$story/no-bus"
unset XDG_CURRENT_DESKTOP
StartPlayer "$player" "$story"
WaitForWindow
FocusInput
for ((tries = 0; tries < 30; tries++)); do
    [[ "$(PictureColour)" == "#20C040" ]] && break
    sleep 0.1
done
[[ "$(PictureColour)" == "#20C040" ]] || { import -window root /tmp/vw.png; Fail "the picture is not on screen before the video: $(PictureColour)"; }

TypeCommand 1
for ((tries = 0; tries < 100; tries++)); do
    [[ -e "$story/started" ]] && break
    sleep 0.1
done
[[ -e "$story/started" ]] || Fail "the video player was not started"

# Without a window manager a new window maps on top: it covers the player,
# then goes, and what it covered must be painted again.
display -geometry +0+0 "$story/cover.png" &
coverPid=$!
for ((tries = 0; tries < 50; tries++)); do
    [[ "$(PictureColour)" == "#FF00FF" ]] && break
    sleep 0.1
done
[[ "$(PictureColour)" == "#FF00FF" ]] || Fail "the cover window did not cover the player"
kill "$coverPid"
wait "$coverPid" 2>/dev/null || true
coverPid=""
for ((tries = 0; tries < 30; tries++)); do
    [[ "$(PictureColour)" == "#20C040" ]] && break
    sleep 0.1
done
[[ "$(PictureColour)" == "#20C040" ]] || Fail "the window did not repaint while the video played"
echo "  ok: the window repainted while the video played"

# Typed while the video plays: dropped, so nothing is saved afterwards.
FocusInput
TypeCommand save
TypeCommand 1
sleep 0.3
touch "$story/finish"
sleep 1
PlayerAlive || Fail "the player ended after the video"
[[ ! -e "$story/save.ini" ]] || Fail "a command typed during the video was run after it"
TypeCommand save
for ((tries = 0; tries < 30; tries++)); do
    [[ -e "$story/save.ini" ]] && break
    sleep 0.1
done
grep -q '^currentDialog=1' "$story/save.ini" 2>/dev/null ||
    Fail "after the video the player is not on the video's dialog: $(cat "$story/save.ini" 2>/dev/null)"
echo "  ok: what was typed during the video was dropped; the player answers after it"
echo "xvfb video wait: passed"
