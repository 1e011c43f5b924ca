#!/usr/bin/env bash
# Usage: check_library_paths.sh FOLDER_OR_DEB...
# Fails when a program or library in the given folders or Debian packages
# carries a library search path (RPATH or RUNPATH) with an empty entry or an
# entry relative to the working directory: the dynamic loader looks for
# libraries there in the folder the program was started from, and the player
# runs in a stranger's story folder.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 FOLDER_OR_DEB..." >&2; exit 2; }

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
folders=()
for target in "$@"; do
    if [[ -f "$target" && "$target" == *.deb ]]; then
        folder="$unpacked/$(basename "$target")"
        dpkg-deb -x "$target" "$folder"
        folders+=("$folder")
    else
        folders+=("$target")
    fi
done

# readelf names each file only when given more than one; /dev/null is never one.
find "${folders[@]}" -type f ! -name '*.o' ! -name '*.a' -size +52c -print0 |
    { xargs -0 -r readelf -d -- /dev/null 2>/dev/null || true; } |
    awk -v out="$unpacked/findings" '
        /^File: / { file = substr($0, 7); next }
        /^(Dynamic section|There is no dynamic section)/ { elf[file] = 1; next }
        /\((RPATH|RUNPATH)\)/ {
            match($0, /\[.*\]/)
            paths = substr($0, RSTART + 1, RLENGTH - 2)
            n = split(paths, entry, ":")
            bad = n == 0
            for (i = 1; i <= n; i++) {
                if (entry[i] !~ /^(\/|\$ORIGIN(\/|$)|\$\{ORIGIN\}(\/|$))/) { bad = 1 }
            }
            if (bad) { print file ": " $2 " [" paths "]" >> out }
        }
        END { count = 0; for (f in elf) { count++ }; print count }' >"$unpacked/count"

count="$(cat "$unpacked/count")"
if [[ -s "$unpacked/findings" ]]; then
    echo "library search paths with an empty or working-directory entry:" >&2
    sed "s|$unpacked/||" "$unpacked/findings" >&2
    exit 1
fi
if [[ "$count" -eq 0 ]]; then
    echo "no ELF files found in: $*" >&2
    exit 1
fi
echo "$count ELF files, none searching the working directory for libraries"
