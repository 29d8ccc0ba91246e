#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, one after the
# other; fails on the first target that finds a fault (its input is kept in
# BUILD_DIR/fuzz-artifacts).
set -euo pipefail
usage="usage: $0 BUILD_DIR SECONDS"
build=$(cd "${1:?$usage}" && pwd)
seconds=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts"

status=0
for source in "$here"/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    bin="$build/tests/fuzz/$name"
    if [ ! -x "$bin" ]; then
        echo "$name: not built in $build (configure with CC=clang CXX=clang++ -DKORVEL_FUZZ=ON)" >&2
        exit 1
    fi
    corpus="$work/$name"
    mkdir -p "$corpus"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build/fuzz-artifacts/$name-")
    [ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
    echo "== $name for ${seconds}s"
    if ! "$bin" "${args[@]}" "$corpus" >"$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log" >&2
        echo "$name: FAILED" >&2
        status=1
        break
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" || true
done
exit "$status"
