#!/usr/bin/env bash
# Waiting in a menu on the console costs nothing: with no idle hook, strace
# attached for a few seconds records no system call after the wait for a
# key that was under way; with a hook every 500 ms, it records a wait that
# times out about every 500 ms and one write of what the hook drew after
# each, nothing more. Afterwards the menu still takes keys.
# Usage: console_idle_test.sh PICK_PROBE none|hook
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=${2:-none}
TRACE_S=3
WAITS='poll|ppoll|select|pselect6|epoll_wait|epoll_pwait|read|restart_syscall'

# strace must be able to attach to a process of ours (ptrace may be denied).
sleep 60 &
BACKGROUND_PIDS=$!
timeout -s INT 1 strace -o /dev/null -p "$BACKGROUND_PIDS" 2> "$WORK/probe.err" || true
if ! grep -q 'Process [0-9]* attached' "$WORK/probe.err"; then
    echo "SKIP: strace cannot attach to a process here: $(head -n 1 "$WORK/probe.err")"
    exit 77
fi

case $SCENARIO in
none) run_in_window 0 80 24 env UI_CHARSET=utf8 "$PROBE" ;;
hook)
    run_in_window 0 80 24 env UI_CHARSET=utf8 "$PROBE" --idle 500
    wait_text 0 "ticks     2"
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
wait_text 0 "└────────────v┘"
echo "2: 00 Alfa     " | wait_reverse 0 "the first line"
pid=$(program_pid 0)

timeout -s INT "$TRACE_S" strace -f -o "$WORK/strace.out" -p "$pid" 2> "$WORK/strace.err" || true
grep -q 'Process [0-9]* attached' "$WORK/strace.err" || fail "strace did not attach: $(cat "$WORK/strace.err")"
# One line per system call: those cut by a signal or by the detach come
# back as resumed or detached lines.
grep -v -e '^[0-9]* *+++' -e '^[0-9]* *---' "$WORK/strace.out" > "$WORK/calls" || true
show_calls() { head -n 30 "$WORK/calls" >&2; }

case $SCENARIO in
none)
    # Calls before the first wait finished what was drawn; after it, none:
    # the wait itself ends only with the detach.
    first=$(grep -n -m 1 -E "^[0-9]+ +($WAITS)\(" "$WORK/calls" | cut -d: -f1 || true)
    [ -n "$first" ] || { show_calls; fail "no wait for a key in $TRACE_S s"; }
    after=$(($(wc -l < "$WORK/calls") - first))
    [ "$after" -eq 0 ] || { show_calls; fail "$after system calls after the wait for a key began"; }
    sed -n "${first}p" "$WORK/calls" | grep -F '<detached ...>' > /dev/null ||
        { show_calls; fail "the wait for a key returned with nothing typed"; }
    what="no system call after the wait began"
    ;;
hook)
    waits=$(grep -c -E "^[0-9]+ +($WAITS)\(" "$WORK/calls" || true)
    writes=$(grep -c -E '^[0-9]+ +write\(' "$WORK/calls" || true)
    others=$(($(wc -l < "$WORK/calls") - waits - writes))
    # About one wake-up each 500 ms: TRACE_S s make 6; more than 2 beyond
    # that is a wait that does not sleep.
    [ "$waits" -ge 2 ] && [ "$waits" -le $((TRACE_S * 2 + 2)) ] ||
        { show_calls; fail "$waits waits in $TRACE_S s with a hook every 500 ms"; }
    [ "$writes" -le "$waits" ] || { show_calls; fail "$writes writes for $waits waits"; }
    [ "$others" -eq 0 ] || { show_calls; fail "$others system calls besides the waits and the hook's writes"; }
    # Every wait ended by its time limit (or the detach), none by a key.
    if grep -E "^[0-9]+ +($WAITS)\(" "$WORK/calls" | grep -v -e '= 0 (Timeout)' -e '<detached ...>' \
        -e 'resuming interrupted' > "$WORK/odd"; then
        cat "$WORK/odd" >&2
        fail "a wait ended otherwise than by its time limit"
    fi
    what="$waits waits and $writes writes in $TRACE_S s"
    ;;
esac

# The menu goes on as if nothing had looked at it.
T send-keys -t t:0 Down
echo "3: 01 Bravo    " | wait_reverse 0 "Down after the trace"
T send-keys -t t:0 Enter
wait_text 0 "picked 1: 01 Bravo"
expect_status 0 0
expect_restored 0
expect_stderr 0 ""
echo "PASS: console waiting in a menu, idle hook $SCENARIO: $what"
