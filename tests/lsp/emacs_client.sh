#!/usr/bin/env bash
# Runs Emacs with eglot in batch mode against quillmere-check --lsp on a broken
# story (emacs_client.el), then checks with quillmere-check's own map that the
# saved file holds the renamed graph.
set -euo pipefail
check="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
keeper=""
trap '[[ -n "$keeper" ]] && kill "$keeper" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/pictures"
printf 'x' >"$work/pictures/other.png"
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
export HOME="$work"
# Standard input stays open (and empty) while Emacs runs: batch mode reads its
# events there.
mkfifo "$work/input"
sleep 300 >"$work/input" &
keeper=$!
QUILLMERE_CHECK="$check" STORY_FILE="$work/game.ini" \
    timeout 120 emacs --batch -l "$here/emacs_client.el" <"$work/input"
"$check" --map "$work/story.dot" "$work" >/dev/null 2>&1 || true
edges="$(grep -oE '^\s*[0-9]+ -> [0-9]+' "$work/story.dot" | tr -s ' \t' ' ' | sed 's/^ //' | sort | tr '\n' ',')"
if [[ "$edges" != "0 -> 1,0 -> 2,2 -> 1," ]]; then
    echo "the renamed story's graph is $edges" >&2
    cat "$work/game.ini" >&2
    exit 1
fi
echo "renamed graph: $edges"
