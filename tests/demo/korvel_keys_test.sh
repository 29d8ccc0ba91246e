#!/usr/bin/env bash
# The keys of a real remote terminal in the demonstration's menus, on a line
# that normalises them (the default): tmux sends its own sequences for the
# function, editing and cursor keys, and the other forms terminals send are
# typed as bytes. Home and End reach the first and last line, the arrows
# move in both cursor-key modes, and the keys the menus have no use for (F1
# to F12, Page Up and Down, Insert, Delete, Ctrl and Alt combinations) change
# nothing: after each, an arrow must land where it would without them.
# Usage: korvel_keys_test.sh KORVEL [telnet|serial]
#   telnet: korvel served by socat to the telnet client (inetutils-telnet).
#   serial: a socat pty pair, picocom on the remote end.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
. "$here/korvel_screens.sh"
KORVEL=$1
SCENARIO=${2:-telnet}
unset UI_COM1_KEYS UI_COM1_IDLE

# The sub-menu's lines, on screen rows 7 to 15.
SUB_TEXT=(">>This area avail for headings<<" "$(rep ═ 32)" " Status Line  : ON              "
    " Color Mode   : ON              " " Pick List    : None            " "" " Context-Sensitive Help         "
    "" " Display-Only Menus             ")

# Sub-menu line N highlighted, as wait_reverse reads it: the main menu's
# highlighted line shows one reverse cell beside it, on row 10.
sub_highlight() {
    local row=$((7 + $1))
    if [ "$row" -eq 10 ]; then
        echo "10: ${SUB_TEXT[$1]}"
        return
    fi
    [ "$row" -gt 10 ] && echo "10: "
    echo "$row:${SUB_TEXT[$1]}"
    [ "$row" -lt 10 ] && echo "10: "
    return 0
}

# press WHAT LINE KEYS...: the keys (tmux key names, or -H and bytes), then
# sub-menu line LINE highlighted.
press() {
    local what=$1 line=$2
    shift 2
    T send-keys -t t:0 "$@"
    sub_highlight "$line" | wait_reverse 0 "$what: line $line"
}

walk() {
    { main_screen; show; } | wait_screen 0 "the desktop"
    main_highlight 0 | wait_reverse 0 "the first item"
    # F11 used to reach line 0, then item 3 by its hot letter.
    T send-keys -t t:0 F11 Down
    main_highlight 1 | wait_reverse 0 "F11 then Down: item 2"
    T send-keys -t t:0 s Enter
    { main_screen; sub_menu "ON " "ON " None; show; } | wait_screen 0 "the sub-menu"
    sub_highlight 2 | wait_reverse 0 "the sub-menu's first choice"

    press "F1 to F4, then Down" 3 F1 F2 F3 F4 Down
    press "F5 to F8, then Up" 2 F5 F6 F7 F8 Up
    press "F9 and F10, then Down" 3 F9 F10 Down
    press "F11 and F12, then Up" 2 F11 F12 Up
    press "Page Up, then Down" 3 PPage Down
    press "Page Down, then Up" 2 NPage Up
    press "Insert, then Down" 3 IC Down
    press "Delete, then Up" 2 DC Up
    press "Ctrl-Up, Alt-Down, Shift-F5, then Down" 3 C-Up M-Down S-F5 Down
    press "application-mode Up" 2 -H 1b 4f 41
    press "application-mode Down" 3 -H 1b 4f 42

    press "Home" 0 Home
    press "Down from the title line" 1 Down
    press "End" 8 End
    press "Up over the separator" 6 Up
    press "ESC O H" 0 -H 1b 4f 48
    press "ESC [ F" 8 -H 1b 5b 46
    press "ESC [ H" 0 -H 1b 5b 48
    press "ESC O F" 8 -H 1b 4f 46
    press "ESC [ 7 ~" 0 -H 1b 5b 37 7e
    press "ESC [ 8 ~" 8 -H 1b 5b 38 7e
    press "Down wraps to the first choice" 2 Down
    # Mouse and focus reports from a terminal left reporting them.
    press "mouse and focus reports, then Down" 3 -H 1b 5b 4d 20 21 21 1b 5b 3c 30 3b 35 3b 35 4d 1b 5b 49 1b 5b 42
    # PC-ANSI (BBS) terminals' two-byte forms, each followed by an arrow.
    press "ESC [ K (End), then Up" 6 -H 1b 5b 4b 1b 5b 41
    press "ESC [ H (Home), then Down" 1 -H 1b 5b 48 1b 5b 42
    press "ESC [ P (F1), then Down" 2 -H 1b 5b 50 1b 5b 42
    press "ESC [ M with no mouse report, then Up" 8 -H 1b 5b 4d 1b 5b 41

    T send-keys -t t:0 Escape
    { main_screen; show; } | wait_screen 0 "the main menu after Escape"
    T send-keys -t t:0 x Enter
    { main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        wait_screen 0 "the exit question"
    T send-keys -t t:0 Enter
}

case $SCENARIO in
telnet)
    printf '#!/usr/bin/env bash\nUI_COM1=telnet UI_COM1_CHARSET=utf8 %q --line 1 2> %q\necho $? > %q\n' \
        "$KORVEL" "$WORK/session.err" "$WORK/session.status" > "$WORK/session.sh"
    chmod +x "$WORK/session.sh"
    serve() { socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh" 2> "$WORK/socat.err" & }
    listen_on_free_port serve
    run_in_window 0 80 24 telnet 127.0.0.1 "$PORT"
    walk
    wait_exit 0 > /dev/null
    grep -F "Connection closed by foreign host." "$WORK/stderr.0" > /dev/null ||
        fail "the client did not say the connection closed: $(cat "$WORK/stderr.0")"
    deadline=$((SECONDS + WAIT_LIMIT))
    until [ -s "$WORK/session.status" ]; do
        [ $SECONDS -lt $deadline ] || fail "the session did not end"
        sleep 0.05
    done
    [ "$(cat "$WORK/session.status")" = 0 ] || fail "session status $(cat "$WORK/session.status"), expected 0"
    [ ! -s "$WORK/session.err" ] || fail "the session wrote to standard error: $(cat "$WORK/session.err")"
    ;;
serial)
    # picocom straight in the UTF-8 pane, the line sending UTF-8.
    socat pty,raw,echo=0,link="$WORK/com1" pty,raw,echo=0,link="$WORK/remote" 2> "$WORK/socat.err" &
    BACKGROUND_PIDS=$!
    deadline=$((SECONDS + WAIT_LIMIT))
    until [ -e "$WORK/com1" ] && [ -e "$WORK/remote" ]; do
        [ $SECONDS -lt $deadline ] || fail "socat made no pty pair"
        sleep 0.05
    done
    run_in_window 0 80 24 picocom -q -b 9600 "$WORK/remote"
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$KORVEL" --line 1
    walk
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
echo "PASS: $SCENARIO"
