#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for SECONDS seconds, on a working copy
# of the seed corpus kept in the build folder. Builds nothing.
#   fuzz/run.sh SECONDS [BUILD_FOLDER]    (default: build-fuzz)
# Exits non-zero when a target crashes, leaks or times out; what made it fail
# is left in BUILD_FOLDER/fuzz-work/TARGET/.
set -u

if [[ $# -lt 1 || $# -gt 2 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [BUILD_FOLDER]" >&2
    exit 2
fi
seconds=$1
# A leak fails the run, whatever the caller's sanitizer options say.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../build-fuzz}" && pwd) || exit 2

# The INI target stores a file (with fsync) several times per input: on tmpfs
# it runs about twenty times faster than on disk.
scratchRoot=$build/fuzz-work
if [[ -d /dev/shm && -w /dev/shm ]]; then
    scratchRoot=/dev/shm
fi
mkdir -p "$scratchRoot" && scratch=$(mktemp -d "$scratchRoot/quillmere-fuzz.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT

status=0
for pair in ini_document_fuzz:ini story_fuzz:story story_commands_fuzz:story_commands \
    lsp_server_fuzz:lsp_server; do
    target=${pair%%:*}
    seeds=$here/corpus/${pair##*:}
    if [[ ! -x $build/$target ]]; then
        echo "$target: not built in $build" >&2
        status=1
        continue
    fi
    work=$build/fuzz-work/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    cp -n "$seeds"/* "$work/corpus/"
    echo "== $target: ${seconds}s"
    if ! TMPDIR=$scratch "$build/$target" -max_total_time="$seconds" -max_len=65536 \
        -timeout=10 -dict="$here/story.dict" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" \
        "$work/corpus" >"$work/log" 2>&1; then
        echo "$target: FAILED; see $work/log and $work/artifacts/" >&2
        tail -n 40 "$work/log" >&2
        status=1
    else
        grep -E '^(Done|stat::new_units_added|stat::peak_rss_mb)' \
            "$work/log" || true
    fi
done
exit $status
