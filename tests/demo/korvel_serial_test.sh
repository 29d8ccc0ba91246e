#!/usr/bin/env bash
# korvel over a serial line: a socat pty pair, korvel on one end (UI_COM1,
# chosen in the dialogue on its own terminal), picocom on the other end in
# a tmux pane as the remote terminal (through luit, which shows the code
# page 437 the program sends in the UTF-8 pane).
# Usage: korvel_serial_test.sh KORVEL [pass|lean|bytes]
#   pass, lean: the session with the line in that wire mode, the same
#     screens at every step, ^L repairing a remote screen written over.
#   bytes: the same keys in pass and then in lean mode; the remote end
#     receives fewer bytes in lean mode.
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1
MODE=${2:-pass}


# session WIRE repair|no_repair: one session from the dialogue to Exit, Yes;
# what the program sent to the remote end goes to $WORK/sent.WIRE.
session() {
    local wire=$1 repair=$2
    start_pty_pair "$WORK/sent.$wire"
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_WIRE="$wire" "$KORVEL"
    wait_text 1 "Selection?"
    T send-keys -t t:1 2 Enter
    wait_text 1 "(Demo uses 9600 baud.)"
    T send-keys -t t:1 1 Enter

    { main_screen; show; } | wait_screen 0 "the desktop with the main menu on the remote terminal"
    main_highlight 0 | wait_reverse 0 "the first item"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down to item 2"
    T send-keys -t t:0 Up
    main_highlight 0 | wait_reverse 0 "Up to item 1"

    message_boxes 0
    main_highlight 0 | wait_reverse 0 "item 1 still highlighted"

    T send-keys -t t:0 d
    main_highlight 6 | wait_reverse 0 "hot letter d"

    T send-keys -t t:0 s Enter
    { main_screen; sub_menu "ON " "ON " None; show; } | wait_screen 0 "the sub-menu"
    T send-keys -t t:0 p Enter
    { main_screen; sub_menu "ON " "ON " None; pick_list; show; } | wait_screen 0 "the pick list"
    T send-keys -t t:0 2 Enter
    { main_screen; sub_menu "ON " "ON " 2; show; } | wait_screen 0 "the sub-menu with 2 picked"

    if [ "$repair" = repair ]; then
        # Written straight to the remote terminal, past the line.
        printf '\e[1;1HGARBAGE\e[12;40HMORE\e[24;70HEND' > "$(pane_tty 0)"
        wait_text 0 "GARBAGE"
        T send-keys -t t:0 C-l
        { main_screen; sub_menu "ON " "ON " 2; show; } | wait_screen 0 "the sub-menu repaired by ^L"
    fi

    T send-keys -t t:0 Escape
    { main_screen; show; } | wait_screen 0 "the main menu after Escape"

    T send-keys -t t:0 C-b
    { main_screen "B & W Mode"; show; } | wait_screen 0 "black and white"

    T send-keys -t t:0 x Enter
    { main_screen "B & W Mode"; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        wait_screen 0 "the exit question"
    T send-keys -t t:0 Enter
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
}

# The size of a file once it has stopped growing.
settled_size() {
    local size=-1 now deadline=$((SECONDS + WAIT_LIMIT))
    while now=$(stat -c %s "$1"); [ "$now" != "$size" ]; do
        [ $SECONDS -lt $deadline ] || fail "$1 keeps growing"
        size=$now
        sleep 0.3
    done
    echo "$size"
}

case $MODE in
pass | lean) session "$MODE" repair ;;
bytes)
    session pass no_repair
    pass_bytes=$(settled_size "$WORK/sent.pass")
    stop_pty_pair
    session lean no_repair
    lean_bytes=$(settled_size "$WORK/sent.lean")
    [ "$lean_bytes" -lt "$pass_bytes" ] ||
        fail "the remote end received $lean_bytes bytes in lean mode, $pass_bytes in pass mode"
    echo "the remote end received $pass_bytes bytes in pass mode, $lean_bytes in lean mode"
    ;;
*) fail "unknown mode $MODE" ;;
esac
echo PASS
