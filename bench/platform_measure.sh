#!/usr/bin/env bash
# Measures the Linux platform with the real program: the system calls of one
# whole-screen repaint (^L) in console mode, counted with strace, and the CPU
# time korvel uses while it waits a given time for a key, in console mode and
# in serial mode (socat pty pair, picocom as the remote terminal).
# Usage: bench/platform_measure.sh [build dir] [idle seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
KORVEL=$(realpath "${1:-build}/demo/korvel")
IDLE=${2:-60}
. tests/support/tmux_harness.sh
WAIT_LIMIT=30

# Time on a CPU in microseconds, from the scheduler's own count.
cpu_us() { awk '{print int($1 / 1000)}' "/proc/$1/schedstat"; }

# Console mode: the desktop in a pane, then strace on one ^L.
run_in_window 0 80 24 "$KORVEL"
wait_text 0 "Selection?"
T send-keys -t t:0 1 Enter
wait_text 0 "? for Help"
pid=$(program_pid 0)
strace -q -C -o "$WORK/strace.out" -p "$pid" &
tracer=$!
sleep 1
T send-keys -t t:0 C-l
sleep 1
kill -INT "$tracer"
wait "$tracer" 2>/dev/null || true
echo "== system calls of one whole-screen repaint (console mode, ^L), and their summary:"
sed 's/"[^"]*"\.*/"..."/' "$WORK/strace.out"

# Serial mode next to it.
socat pty,raw,echo=0,link="$WORK/com1" pty,raw,echo=0,link="$WORK/remote" 2> /dev/null &
BACKGROUND_PIDS=$!
until [ -e "$WORK/com1" ] && [ -e "$WORK/remote" ]; do sleep 0.05; done
run_in_window 1 80 24 picocom -q -b 9600 "$WORK/remote"
run_in_window 2 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$KORVEL"
wait_text 2 "Selection?"
T send-keys -t t:2 2 Enter
wait_text 2 "(Demo uses 9600 baud.)"
T send-keys -t t:2 1 Enter
wait_text 1 "? for Help"
spid=$(program_pid 2)

c0=$(cpu_us "$pid")
s0=$(cpu_us "$spid")
sleep "$IDLE"
c1=$(cpu_us "$pid")
s1=$(cpu_us "$spid")
echo "== CPU time while waiting $IDLE s for a key:"
echo "console mode: $((c1 - c0)) us"
echo "serial mode:  $((s1 - s0)) us"

echo "== system calls of serial mode in 5 s of waiting:"
timeout -s INT 5 strace -q -c -p "$spid" 2>&1 || true

echo "== system calls of one whole-screen repaint (serial mode, ^L from the remote terminal):"
strace -q -c -o "$WORK/strace.serial" -p "$spid" &
tracer=$!
sleep 1
T send-keys -t t:1 C-l
sleep 1
kill -INT "$tracer"
wait "$tracer" 2>/dev/null || true
cat "$WORK/strace.serial"
