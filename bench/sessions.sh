#!/usr/bin/env bash
# Many telnet sessions of korvel on one machine: socat (TCP-LISTEN, fork) on
# loopback serves `korvel --line 1` with UI_COM1=telnet; clients speaking
# telnet (bench/telnet_sessions.py) type Down and Up every 100 ms for a
# while. For each number of sessions: key latency (p50, p99, from the key's
# last byte to the end of its repaint), CPU of the korvel processes and of
# the socat relays, memory per korvel process (RSS and PSS); then the CPU of
# IDLE_SESSIONS sessions that only wait for IDLE_SECONDS. WIRE (pass or lean,
# unset for the line's default) is the sessions' wire mode. The table is
# Markdown, as the README quotes it (tests/docs/doc_figures.py compares the
# two).
# Usage: bench/sessions.sh [build dir] [seconds of typing] [session counts...]
#   e.g. bench/sessions.sh build 60 10 100 500
#        WIRE=lean IDLE_SESSIONS=0 bench/sessions.sh build 30 1000
set -euo pipefail
cd "$(dirname "$0")/.."
KORVEL=$(realpath "${1:-build}/demo/korvel")
DURATION=${2:-60}
shift $(($# > 2 ? 2 : $#))
COUNTS=("$@")
[ $# -gt 0 ] || COUNTS=(10 100 500)
IDLE_SESSIONS=${IDLE_SESSIONS:-1000}
IDLE_SECONDS=${IDLE_SECONDS:-30}
PER_CLIENT=100
WIRE=${WIRE:-}
case "$WIRE" in
    "" | pass | lean) ;;
    *) echo "WIRE is pass or lean, not $WIRE" >&2; exit 2 ;;
esac

# A session holds a few descriptors in each process; the clients hold one each.
most=$IDLE_SESSIONS
for n in "${COUNTS[@]}"; do [ "$n" -le "$most" ] || most=$n; done
want=$((most * 2 + 256))
if [ "$(ulimit -n)" -lt "$want" ]; then
    ulimit -n "$want" 2>/dev/null || ulimit -n "$(ulimit -Hn)"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvel-sessions.XXXXXX")
SERVER=
CLIENTS=()
cleanup() {
    local p
    for p in "${CLIENTS[@]}" $SERVER; do kill "$p" 2>/dev/null || true; done
    # The sessions end with their connections; wait for them, by pid.
    for p in $(cat "$WORK"/pids/* 2>/dev/null); do
        while kill -0 "$p" 2>/dev/null; do sleep 0.1; done
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/pids"
printf '#!/usr/bin/env bash\necho $$ > %q/pids/$$\n%sexec %q --line 1\n' "$WORK" \
    "${WIRE:+export UI_COM1_WIRE=$WIRE; }" "$KORVEL" > "$WORK/session.sh"
chmod +x "$WORK/session.sh"

start_server() {
    local try
    for try in 1 2 3 4 5 6 7 8; do
        PORT=$((20000 + RANDOM % 40000))
        UI_COM1=telnet socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr,fork,backlog=1024 \
            EXEC:"$WORK/session.sh" 2> "$WORK/socat.err" &
        SERVER=$!
        local deadline=$((SECONDS + 5))
        while kill -0 "$SERVER" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            ss -ltnH "sport = :$PORT" | grep . > /dev/null && return 0
            sleep 0.05
        done
        kill "$SERVER" 2>/dev/null || true
    done
    echo "no server on a free port" >&2
    exit 1
}

stop_server() {
    local p
    for p in "${CLIENTS[@]}"; do wait "$p" 2>/dev/null || true; done
    CLIENTS=()
    kill "$SERVER" 2>/dev/null || true
    wait "$SERVER" 2>/dev/null || true
    SERVER=
    for p in $(cat "$WORK"/pids/* 2>/dev/null); do
        while kill -0 "$p" 2>/dev/null; do sleep 0.05; done
    done
    rm -f "$WORK"/pids/*
}

# Time on a CPU in nanoseconds (the scheduler's own count) of the korvel
# sessions and of the socat processes.
ticks() { awk '{ t += $1 } END { printf "%.0f", t }' "$@" 2>/dev/null || echo 0; }
korvel_ticks() { ticks $(for p in $(cat "$WORK"/pids/*); do echo "/proc/$p/schedstat"; done); }
socat_ticks() {
    local kids
    kids=$(cat /proc/"$SERVER"/task/*/children 2>/dev/null || true)
    ticks $(for p in $SERVER $kids; do echo "/proc/$p/schedstat"; done)
}
memory() {
    local p
    for p in $(cat "$WORK"/pids/*); do
        awk '/^Rss:/ { r = $2 } /^Pss:/ { s = $2 } END { print r, s }' "/proc/$p/smaps_rollup"
    done | awk '{ r += $1; s += $2; n++ } END { printf "%.2f %.2f", r / n / 1024, s / n / 1024 }'
}

# run N MODE SECONDS: N sessions; prints "p50 p99 keys unanswered korvel% socat% rss pss".
run() {
    local n=$1 mode=$2 secs=$3 i
    start_server
    rm -f "$WORK"/ready.* "$WORK/go"
    local clients=$(((n + PER_CLIENT - 1) / PER_CLIENT))
    for ((i = 0; i < clients; i++)); do
        local m=$((i == clients - 1 ? n - i * PER_CLIENT : PER_CLIENT))
        python3 bench/telnet_sessions.py --port "$PORT" --sessions "$m" --duration "$secs" --"$mode" \
            --ready-file "$WORK/ready.$i" --go-file "$WORK/go" > "$WORK/result.$i" &
        CLIENTS+=($!)
    done
    local deadline=$((SECONDS + 120))
    until [ "$(find "$WORK" -name 'ready.*' | wc -l)" -eq "$clients" ]; do
        [ $SECONDS -lt $deadline ] || { echo "sessions did not all start" >&2; exit 1; }
        sleep 0.1
    done
    sleep 1
    local mem k0 s0 t0 k1 s1 t1
    mem=$(memory)
    k0=$(korvel_ticks) s0=$(socat_ticks) t0=$(date +%s.%N)
    touch "$WORK/go"
    sleep "$secs"
    k1=$(korvel_ticks) s1=$(socat_ticks) t1=$(date +%s.%N)
    for p in "${CLIENTS[@]}"; do wait "$p"; done
    CLIENTS=()
    python3 - "$WORK"/result.* <<EOF
import json, sys
lat, unanswered = [], 0
for f in sys.argv[1:]:
    r = json.load(open(f))
    lat += r["latencies_us"]
    unanswered += r["unanswered"]
lat.sort()
q = lambda p: lat[min(len(lat) - 1, int(p * len(lat)))] / 1000 if lat else float("nan")
hz, wall = 1e9, $t1 - $t0
print(f"{q(0.5):.2f} {q(0.99):.2f} {len(lat)} {unanswered} "
      f"{100 * ($k1 - $k0) / hz / wall:.2f} {100 * ($s1 - $s0) / hz / wall:.2f} $mem")
EOF
    stop_server
}

# The table as the README shows it: figures with their units, keys in
# groups of three digits.
grouped() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\| \)/\1 \2\3/' -e 'ta' <<<"$1"; }
echo "wire mode: ${WIRE:-as the line is set}"
echo "| sessions | key p50 | key p99 | keys | unanswered | korvel CPU | socat CPU | RSS / session | PSS / session |"
echo "|---|---|---|---|---|---|---|---|---|"
for n in "${COUNTS[@]}"; do
    # A command substitution, unlike a process substitution, waits for the
    # run to stop its server before the next one starts.
    line=$(run "$n" keys "$DURATION")
    read -r p50 p99 keys lost kcpu scpu rss pss <<< "$line"
    echo "| $n | $p50 ms | $p99 ms | $(grouped "$keys") | $lost | $kcpu % | $scpu % | $rss MiB | $pss MiB |"
done
if [ "$IDLE_SESSIONS" -gt 0 ]; then
    line=$(run "$IDLE_SESSIONS" idle "$IDLE_SECONDS")
    read -r _ _ _ _ kcpu scpu rss pss <<< "$line"
    echo "| $IDLE_SESSIONS idle, $IDLE_SECONDS s | | | | | $kcpu % | $scpu % | $rss MiB | $pss MiB |"
fi
