#!/usr/bin/env bash
# Runs Neovim's built-in client headless against quillmere-check --lsp on a
# broken story (neovim_client.lua), then checks with quillmere-check's own map
# that the written file holds the renamed graph.
set -euo pipefail
check="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/game.ini" <<'STORY'
[dialog0]
message = Ночь над островом 😀
firstAnswer = 1. Вверх
firstDirection = 1
secondAnswer = 2. Ждать
secondDirection = 2
image = Жук.png
[dialog1]
message = Маяк
firstAnswer = 1. Назад
firstDirection = 2
[dialog2]
message = Конец
mesage = x
STORY
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
QUILLMERE_CHECK="$check" STORY_FILE="$work/game.ini" \
    timeout 120 nvim --headless --clean -n -c "luafile $here/neovim_client.lua" </dev/null
echo
"$check" --map "$work/story.dot" "$work" >/dev/null 2>&1 || true
edges="$(grep -oE '^\s*[0-9]+ -> [0-9]+' "$work/story.dot" | tr -s ' \t' ' ' | sed 's/^ //' | sort | tr '\n' ',')"
# Dialog 1 and 2 swapped: 0 leads to 2 (answer 1) and 1 (answer 2), the old
# dialog 1, now 2, leads to 1.
if [[ "$edges" != "0 -> 1,0 -> 2,2 -> 1," ]]; then
    echo "the renamed story's graph is $edges" >&2
    cat "$work/game.ini" >&2
    exit 1
fi
grep -q '^\[dialog2\]$' "$work/game.ini" && grep -q '^message = Маяк$' "$work/game.ini"
echo "renamed graph: $edges"
