#!/usr/bin/env bash
# RTS/CTS flow control asked of a line whose device refuses it (a preloaded
# library makes the line read back without it): korvel ends at once with
# one line that says so, status 1, and the terminal put back.
# Usage: flow_refused_test.sh KORVEL REFUSE_CRTSCTS_LIBRARY
. "$(dirname "$0")/../support/tmux_harness.sh"
KORVEL=$1
REFUSE=$2

start_pty_pair
run_in_window 1 80 24 env LD_PRELOAD="$REFUSE" UI_COM1="$WORK/com1" UI_COM1_FLOW=rtscts \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$KORVEL" --line 1
expect_status 1 1
expect_stderr 1 "korvel: cannot set up COM1 line $WORK/com1: it refuses RTS/CTS flow control"
expect_restored 1
echo PASS
