#!/usr/bin/env bash
# CPU per key at many telnet sessions, lean against pass: bench/sessions.sh
# in each wire mode at the same time, half the sessions each (keys every
# 100 ms in every session, as people type), so that both see the same
# machine; the korvel processes' CPU divided by the keys they answered.
# Exits non-zero when lean takes more than 1.15 x pass.
# Usage: bench/sessions_wire.sh [build dir] [seconds of typing] [sessions]
#   e.g. bench/sessions_wire.sh build 30 1000
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SECONDS_TYPING=${2:-30}
SESSIONS=${3:-1000}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvel-wire-cpu.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
pids=()
for wire in pass lean; do
    WIRE=$wire IDLE_SESSIONS=0 bench/sessions.sh "$BUILD" "$SECONDS_TYPING" $((SESSIONS / 2)) > "$WORK/$wire" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
declare -A per_key
for wire in pass lean; do
    row=$(tail -n 1 "$WORK/$wire")
    echo "$wire: $row"
    # | n | p50 | p99 | keys | unanswered | korvel CPU | ...
    keys=$(awk -F'|' '{ gsub(/ /, "", $5); print $5 }' <<< "$row")
    cpu=$(awk -F'|' '{ gsub(/[ %]/, "", $7); print $7 }' <<< "$row")
    per_key[$wire]=$(awk -v c="$cpu" -v k="$keys" -v s="$SECONDS_TYPING" 'BEGIN { printf "%.2f", c / 100 * s * 1e6 / k }')
done
awk -v p="${per_key[pass]}" -v l="${per_key[lean]}" -v n="$SESSIONS" 'BEGIN {
    r = l / p
    printf "CPU per key at %d sessions, half in each mode, microseconds: pass %.2f, lean %.2f\n", n, p, l
    printf "lean / pass %.3f %s 1.15  %s\n", r, r <= 1.15 ? "<=" : "> ", r <= 1.15 ? "ok" : "MISSED"
    exit r <= 1.15 ? 0 : 1
}'
