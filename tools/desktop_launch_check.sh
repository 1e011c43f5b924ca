#!/usr/bin/env bash
# Starts the installed player the way a desktop menu or file manager does,
# through its desktop entry, with a story folder, as root and as an ordinary
# user, each with Debian's PATH for them (root's lacks /usr/games). Passes when
# the player runs in the story's folder; the player is ended afterwards.
# Usage: tools/desktop_launch_check.sh STORY_FOLDER
set -euo pipefail
story="$(realpath "$1")"
entry=/usr/share/applications/quillmere.desktop

# The player started by this launch: the newest one whose folder is the story.
player_in_story() {
    local pid
    for pid in $(pgrep -n -x quillmere || true); do
        [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == "$story" ]] && { echo "$pid"; return 0; }
    done
    return 1
}

launch_as() {
    local user="$1" path="$2" pid=""
    local -a run=(env -i "PATH=$path" HOME=/tmp QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
        gio launch "$entry" "$story")
    if [[ "$user" != root ]]; then
        run=(runuser -u "$user" -- "${run[@]}")
    fi
    "${run[@]}"
    for ((tries = 0; tries < 100; tries++)); do
        pid="$(player_in_story)" && break
        sleep 0.1
    done
    [[ -n "$pid" ]] || { echo "desktop launch as $user: the player did not start on $story" >&2; return 1; }
    kill "$pid"
    echo "desktop launch as $user: the player ran in $story"
}

launch_as root /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
launch_as nobody /usr/local/bin:/usr/bin:/bin
