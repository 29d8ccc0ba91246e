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
    run_in_window 1 80 24 env "$@" UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$PROBE"
    wait_text 1 "Selection?"
}

case $SCENARIO in
keys)
    start_line UI_COM1_KEYS=bytes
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
    T send-keys -t t:0 -H 1b 5b 4b; step "ESC [ K" 5B4B 1
    T send-keys -t t:0 -H 1b 5b 4d; step "ESC [ M" 5B4D 1
    T send-keys -t t:0 a; step a 0061 1
    T send-keys -t t:0 BTab; step "Shift-Tab, ESC [ Z as it came" 5B5A 1
    T send-keys -t t:0 C-b; step C-b 0002 1
    # ESC [ 1 5 ~ gives 0x5B31, then 5 and ~ as keys of their own.
    T send-keys -t t:0 -H 1b 5b 31 35 7e; step "ESC [ 1 5 ~" 007E 3
    T send-keys -t t:0 q
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
    ;;
terminal_keys)
    # The line's default: whole terminal sequences become the keys the
    # library knows, the others nothing. The count after each key shows that
    # nothing else was typed.
    start_line -u UI_COM1_KEYS
    T send-keys -t t:1 2 Enter
    wait_text 0 "Key probe"
    n=0
    expect_key() {
        n=$((n + $3))
        wait_text 0 "key $2 #$n " || fail "$1 is not $2 as key $n"
    }
    T send-keys -t t:0 Up; expect_key Up 5B41 1
    T send-keys -t t:0 -H 1b 4f 41; expect_key "application Up" 5B41 1
    T send-keys -t t:0 -H 1b 4f 43; expect_key "application Right" 5B43 1
    T send-keys -t t:0 Home; expect_key "Home (tmux)" 5B48 1
    T send-keys -t t:0 -H 1b 4f 48; expect_key "ESC O H" 5B48 1
    T send-keys -t t:0 -H 1b 5b 37 7e; expect_key "ESC [ 7 ~" 5B48 1
    T send-keys -t t:0 End; expect_key "End (tmux)" 5B4B 1
    T send-keys -t t:0 -H 1b 5b 46; expect_key "ESC [ F" 5B4B 1
    T send-keys -t t:0 -H 1b 5b 4b; expect_key "ESC [ K" 5B4B 1
    T send-keys -t t:0 -H 1b 5b 4d; expect_key "ESC [ M alone" 5B4D 1
    T send-keys -t t:0 PPage; expect_key "Page Up" 5B49 1
    T send-keys -t t:0 NPage; expect_key "Page Down" 5B51 1
    T send-keys -t t:0 IC; expect_key Insert 5B52 1
    T send-keys -t t:0 DC; expect_key Delete 5B53 1
    T send-keys -t t:0 BTab; expect_key Shift-Tab 5B0F 1
    T send-keys -t t:0 F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 a; expect_key "F1 to F12, then a" 0061 1
    T send-keys -t t:0 C-Up M-Left S-F3
    T send-keys -t t:0 -H 1b 5b 4d 20 21 21 1b 5b 49 1b 5b 3c 30 3b 35 3b 35 4d
    T send-keys -t t:0 b; expect_key "modified keys, mouse and focus reports, then b" 0062 1
    T send-keys -t t:0 Escape; expect_key "lone Escape" 001B 1
    T send-keys -t t:0 M-x; expect_key "Escape then x (Alt-x)" 0078 2
    T send-keys -t t:0 -H 1b 4f 70; expect_key "keypad 0" 0030 1
    T send-keys -t t:0 -H 00; expect_key NUL 0000 1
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
