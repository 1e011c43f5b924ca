#!/usr/bin/env bash
# The files that tell the desktop about Quillmere, before they are packaged:
# the desktop entry and the AppStream file are valid, and with the MIME type
# installed into a private data folder a story's game.ini is of that type,
# for xdg-mime (as scripts ask) and GIO (as file managers ask), while another
# .ini file is not. Usage: desktop_files_check.sh SOURCE_FOLDER METAINFO_FILE
set -euo pipefail
source="$1"
metainfo="$2"
type=application/x-quillmere-story

desktop-file-validate "$source/packaging/quillmere.desktop"
grep -qx "MimeType=$type;" "$source/packaging/quillmere.desktop" ||
    { echo "the desktop entry names no $type" >&2; exit 1; }
appstreamcli validate --pedantic --no-net "$metainfo"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/mime/packages" "$data/story"
cp "$source/packaging/quillmere-story.xml" "$data/mime/packages/"
# (It notes that the private folder is not where the desktop looks.)
update-mime-database "$data/mime" 2>/dev/null
printf '[dialog0]\nmessage=hello\n' >"$data/story/game.ini"
cp "$data/story/game.ini" "$data/story/other.ini"
run=(env -i PATH=/usr/bin:/bin "HOME=$data" "XDG_DATA_HOME=$data" XDG_DATA_DIRS=/usr/share)
TypeOf() {
    local file="$data/story/$1"
    "${run[@]}" xdg-mime query filetype "$file"
    "${run[@]}" gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p'
}
[[ "$(TypeOf game.ini | sort -u)" == "$type" ]] ||
    { echo "game.ini is not $type:" $(TypeOf game.ini) >&2; exit 1; }
! TypeOf other.ini | grep -qx "$type" ||
    { echo "other.ini is $type:" $(TypeOf other.ini) >&2; exit 1; }
echo "game.ini is $type for xdg-mime and GIO; other.ini:" $(TypeOf other.ini)
