#!/usr/bin/env bash
# Usage: tests/a11y/atspi_names.sh [--player PROGRAM]
# Starts the player on a private Xvfb display and D-Bus session with
# accessibility on, and checks with a plain AT-SPI client (python3-pyatspi)
# the names and roles its controls show to screen readers.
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
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || Fail "python3-pyatspi is missing"

StartA11ySession
story="$sessionDir/story"
mkdir -p "$story/pictures"
# A one-pixel PNG.
/usr/bin/python3 - "$story/pictures/first.png" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
pixels = zlib.compress(b"\0\x80\x80\x80")
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                              chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
PNG
printf '[dialog0]\nmessage=Alpha, read by a screen reader.\nimage=first.png\n' >"$story/game.ini"
StartPlayer "$player" "$story"
WaitForWindow
FocusInput
timeout 30 /usr/bin/python3 "$here/atspi_names.py"
