#!/usr/bin/env bash
# The key probe on a serial line: a socat pty pair, the probe on one end
# (UI_COM1, sending UTF-8), picocom on the other end in a UTF-8 tmux pane as
# the remote terminal.
# Usage: probe_serial_test.sh PROBE SCENARIO
. "$(dirname "$0")/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=$2

start_line() {
    start_pty_pair
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$PROBE"
    wait_text 1 "Selection?"
}

case $SCENARIO in
keys)
    start_line
    T send-keys -t t:1 2 Enter
    probe_desktop "" | wait_screen 0 "the desktop on the remote terminal"
    n=0
    step() {
        n=$((n + $3))
        probe_desktop "key $2 #$n" | wait_screen 0 "$1 as $2"
    }
    T send-keys -t t:0 Up; step Up 5B41 1
    T send-keys -t t:0 Down; step Down 5B42 1
    T send-keys -t t:0 Escape; step "lone Escape" 001B 1
    T send-keys -t t:0 -H 1b 4f 41; step "ESC O A" 4F41 1
    T send-keys -t t:0 -H 1b 5b 44; step "ESC [ D" 5B44 1
    T send-keys -t t:0 a; step a 0061 1
    T send-keys -t t:0 C-b; step C-b 0002 1
    # ESC [ 1 5 ~ gives 0x5B31, then 5 and ~ as keys of their own.
    T send-keys -t t:0 -H 1b 5b 31 35 7e; step "ESC [ 1 5 ~" 007E 3
    T send-keys -t t:0 q
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
    ;;
hangup)
    start_line
    T send-keys -t t:1 2 Enter
    probe_desktop "" | wait_screen 0 "the desktop on the remote terminal"
    kill "$SOCAT"
    expect_status 1 1
    expect_stderr 1 "key_probe: COM1 ($WORK/com1) hung up"
    expect_restored 1
    ;;
no_line)
    run_in_window 0 80 24 env UI_COM1="$WORK/nothing" "$PROBE"
    wait_text 0 "Selection?"
    T send-keys -t t:0 2 Enter
    expect_status 0 1
    expect_stderr 0 "key_probe: cannot open COM1 line $WORK/nothing: No such file or directory"
    expect_restored 0
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
echo "PASS: $SCENARIO"
