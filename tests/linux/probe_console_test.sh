#!/usr/bin/env bash
# The key probe in a real terminal (a tmux pane, UTF-8 locale): raw mode,
# keys as the terminal sends them, code page 437 shown as Unicode, and the
# terminal put back after every way out.
# Usage: probe_console_test.sh PROBE SCENARIO
. "$(dirname "$0")/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=$2

dialogue() {
    printf '%s\n' "Key probe" "   1. Console" "   2. COM1" "Selection? $1"
    for _ in $(seq 5 24); do echo; done
}

start() {
    run_in_window 0 "${1:-80}" "${2:-24}" "$PROBE"
    wait_text 0 "Selection?"
}

start_desktop() {
    start
    T send-keys -t t:0 1 Enter
    probe_desktop "" | wait_screen 0 "the desktop"
}

blank_screen() { for _ in $(seq 1 24); do echo; done; }

case $SCENARIO in
desktop_keys)
    start_desktop
    # Attributes: the pattern blue on white, the box bold yellow on red.
    T capture-pane -p -e -t t:0 | sed -n 4p | grep -F $'\e[34m\e[47m░' >/dev/null || fail "pattern not blue on white"
    T capture-pane -p -e -t t:0 | sed -n 10p | grep -F $'\e[1m\e[33m\e[41m' >/dev/null || fail "box not bold yellow on red"
    n=0
    while read -r key code; do
        n=$((n + 1))
        T send-keys -t t:0 "$key"
        probe_desktop "key $code #$n" | wait_screen 0 "key $key as $code"
    done <<'KEYS'
Up 5B41
Down 5B42
Right 5B43
Left 5B44
Home 5B47
End 5B4F
PPage 5B49
NPage 5B51
IC 5B52
DC 5B53
F1 5B3B
F5 5B3F
F11 5B85
F12 5B86
C-Up 5B8D
S-F1 5B54
BTab 5B0F
Escape 001B
Enter 000D
BSpace 007F
Tab 0009
C-b 0002
C-l 000C
C-r 0012
C-s 0013
C-q 0011
C-z 001A
C-\ 001C
a 0061
Z 005A
é 0082
Ñ 00A5
░ 00B0
KEYS
    # A character code page 437 lacks never reaches the program.
    T send-keys -t t:0 -l '€x'
    n=$((n + 1))
    probe_desktop "key 0078 #$n" | wait_screen 0 "x after a character code page 437 lacks"
    # F7 to F10 are no keys (their codes would be the cursor keys'): only the
    # x after them arrives.
    T send-keys -t t:0 F7 F8 F9 F10 x
    n=$((n + 1))
    probe_desktop "key 0078 #$n" | wait_screen 0 "x after F7 to F10"
    # An unknown sequence is swallowed whole: only the x after it arrives.
    T send-keys -t t:0 -H 1b 5b 32 30 30 7e 78
    n=$((n + 1))
    probe_desktop "key 0078 #$n" | wait_screen 0 "x after an unknown sequence"
    T send-keys -t t:0 q
    expect_status 0 0
    blank_screen | wait_screen 0 "cleared at exit"
    expect_restored 0
    expect_stderr 0 ""
    ;;
ctrl_c)
    start_desktop
    T send-keys -t t:0 C-c
    expect_status 0 130
    expect_restored 0
    ;;
ignored_signal)
    # A signal the probe was started with ignored stays ignored: raw mode
    # is kept, and keys keep arriving one by one.
    run_in_window 0 80 24 bash -c 'trap "" USR1; exec "$0"' "$PROBE"
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
    probe_desktop "" | wait_screen 0 "the desktop"
    kill -USR1 "$(program_pid 0)"
    T send-keys -t t:0 Up
    probe_desktop "key 5B41 #1" | wait_screen 0 "a key after an ignored signal"
    T send-keys -t t:0 q
    expect_status 0 0
    expect_restored 0
    ;;
sigterm)
    start_desktop
    kill -TERM "$(program_pid 0)"
    expect_status 0 143
    expect_restored 0
    ;;
sighup)
    start_desktop
    kill -HUP "$(program_pid 0)"
    expect_status 0 1
    expect_restored 0
    expect_stderr 0 "key_probe: the terminal hung up"
    ;;
crash)
    start_desktop
    T send-keys -t t:0 '!'
    expect_status 0 134
    expect_restored 0
    ;;
stop_continue)
    start_desktop
    tty=$(pane_tty 0)
    pid=$(program_pid 0)
    kill -TSTP "$pid"
    deadline=$((SECONDS + WAIT_LIMIT))
    until [ "$(stty -g -F "$tty")" = "$(cat "$WORK/before.0")" ]; do
        [ $SECONDS -lt $deadline ] || fail "terminal not given back while stopped"
        sleep 0.05
    done
    kill -CONT "$pid"
    # A key typed before the probe has taken raw mode again would be echoed.
    until [ "$(stty -g -F "$tty")" != "$(cat "$WORK/before.0")" ]; do
        [ $SECONDS -lt $deadline ] || fail "raw mode not taken again"
        sleep 0.05
    done
    T send-keys -t t:0 Up
    probe_desktop "key 5B41 #1" | wait_screen 0 "a key after continuing"
    T send-keys -t t:0 q
    expect_status 0 0
    expect_restored 0
    ;;
small_terminal)
    run_in_window 0 70 20 "$PROBE"
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
    expect_status 0 1
    expect_stderr 0 "key_probe: the terminal is 70x20; it needs at least 80x24"
    expect_restored 0
    screen_of t:0 | grep '░' >/dev/null && fail "drew on a terminal that is too small"
    true
    ;;
quit_dialogue)
    start
    T send-keys -t t:0 3 Enter
    expect_status 0 0
    dialogue 3 | wait_screen 0 "the dialogue and nothing after it"
    expect_restored 0
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
echo "PASS: $SCENARIO"
