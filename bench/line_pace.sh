#!/usr/bin/env bash
# The demo on a lean line behind a 9600-baud wire (bench/slow_line.py: a pty
# read at 960 bytes a second into libvterm): ten Downs 1, 10 and 33 ms apart
# and ten pressed slowly; bytes carried and time until the screen settled,
# against the targets (33 ms apart: within 0.5 s and 450 bytes), and beside
# another build of korvel: a binary, or a git revision built here in a
# temporary directory (e.g. one from before lean output waited for the line).
# The median of the runs per case (1 by default: the figures hardly vary
# from run to run) goes into a Markdown table, as the README quotes it.
# SPEED (default 9600) runs the line and the wire at another speed.
# Usage: [SPEED=baud] bench/line_pace.sh [build dir] [korvel binary | git revision] [runs per case]
#   e.g. bench/line_pace.sh build e5f06c2 3; SPEED=115200 bench/line_pace.sh build
set -euo pipefail
cd "$(dirname "$0")/.."
KORVEL=$(realpath "${1:-build}/demo/korvel")
OTHER=${2:-}
REPS=${3:-1}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvel-pace.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
BEFORE=()
if [ -n "$OTHER" ] && [ -x "$OTHER" ]; then
    BEFORE=(--before "$(realpath "$OTHER")")
elif [ -n "$OTHER" ]; then
    mkdir "$WORK/src"
    git archive "$OTHER" | tar -x -C "$WORK/src"
    cmake -S "$WORK/src" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF > "$WORK/cmake.log"
    cmake --build "$WORK/build" -j 4 --target korvel > "$WORK/build.log"
    BEFORE=(--before "$WORK/build/demo/korvel")
    echo "before: $OTHER ($(git rev-parse --short "$OTHER")); after: $KORVEL"
fi
python3 bench/slow_line.py "$KORVEL" "${BEFORE[@]}" --reps "$REPS" --speed "${SPEED:-9600}"
