#!/usr/bin/env bash
# korvel over a serial line: a socat pty pair, korvel on one end (UI_COM1,
# chosen in the dialogue on its own terminal), picocom on the other end in
# a UTF-8 tmux pane as the remote terminal, with the line's charset utf8 so
# that the pane shows the frames.
# Usage: korvel_serial_test.sh KORVEL [pass|lean|probe|bytes]
#   pass, lean: the session with the line in that wire mode, the same
#     screens at every step, ^L repairing a remote screen written over.
#   probe: the lean session, with what the terminal (tmux) answered before
#     the first paint said on the local terminal.
#   bytes: the same keys in pass and then in lean mode; the remote end
#     receives fewer bytes in lean mode. Then once more in pass mode with the
#     default charset: the line carries code page 437, which converted to
#     UTF-8 is, at every step and in the end, what the UTF-8 session sent.
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1
MODE=${2:-pass}

# How the walk's waits for a screen behave: screens (look at the pane),
# record (look, then note in $WORK/steps how many bytes the remote end had
# received), or replay (wait for those bytes, converted from code page 437,
# instead; $WORK/replayed counts the steps). Files, not variables: a wait
# runs at the end of a pipeline, in a subshell.
WAITS=screens
eval "pane_$(declare -f wait_same)"
wait_same() {
    case $WAITS in
    screens) pane_wait_same "$@" ;;
    record) pane_wait_same "$@"; stat -c %s "$WORK/sent.pass.utf8" >> "$WORK/steps" ;;
    replay)
        local step
        step=$(wc -l < "$WORK/replayed")
        same_as_utf8 "$(sed -n "$((step + 1))p" "$WORK/steps")" "$step" "$2"
        echo >> "$WORK/replayed"
        ;;
    esac
}

# same_as_utf8 COUNT STEP WHAT: until the first COUNT bytes of the code page
# 437 session, converted to UTF-8, are those of the UTF-8 session.
same_as_utf8() {
    local count=$1 deadline=$((SECONDS + WAIT_LIMIT))
    [ -n "$count" ] || fail "the code page 437 session has more steps than the UTF-8 session ($3)"
    until iconv -f CP437 -t UTF-8 "$WORK/sent.pass.cp437" > "$WORK/converted" &&
        [ "$(stat -c %s "$WORK/converted")" -ge "$count" ] &&
        cmp -s -n "$count" "$WORK/converted" "$WORK/sent.pass.utf8"; do
        if [ $SECONDS -ge $deadline ]; then
            cmp -n "$count" "$WORK/converted" "$WORK/sent.pass.utf8" >&2 || true
            fail "code page 437 session at step $(($2 + 1)) ($3): not the UTF-8 session's first $count bytes"
        fi
        sleep 0.05
    done
}

# session WIRE repair|no_repair [utf8|cp437]: one session from the dialogue
# to Exit, Yes, with UI_COM1_CHARSET=utf8, or with the line's default charset
# (cp437); what the program sent to the remote end goes to
# $WORK/sent.WIRE.CHARSET.
session() {
    local wire=$1 repair=$2 charset=${3:-utf8} setting=()
    [ "$charset" = cp437 ] || setting=(UI_COM1_CHARSET="$charset")
    start_pty_pair "$WORK/sent.$wire.$charset"
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_WIRE="$wire" "${setting[@]}" "$KORVEL"
    wait_text 1 "Selection?"
    T send-keys -t t:1 2 Enter
    wait_text 1 "(Demo uses 9600 baud.)"
    T send-keys -t t:1 1 Enter

    { main_screen; show; } | wait_screen 0 "the desktop with the main menu on the remote terminal"
    [ "$MODE" != probe ] || probe_found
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

# tmux, asked before the first paint, answers as a VT100 of 80 x 24 that
# repeats no character it did not take as ASCII: the local terminal says so
# (and the line carries no REP but the probe's own, checked at the end).
probe_found() {
    local deadline=$((SECONDS + WAIT_LIMIT)) found="no REP, no ECH (DA1 ?1;2), 80x24; ^C here to stop"
    until T capture-pane -p -J -t t:1 | grep -F -- "$found" > /dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the local terminal does not say \"$found\": $(T capture-pane -p -J -t t:1)"
        sleep 0.05
    done
    T capture-pane -p -J -t t:1 | grep -E "running on COM1 \(.*, 9600 8N1\); the terminal answered in [0-9]+ ms: " > /dev/null ||
        fail "the notice names no time: $(T capture-pane -p -J -t t:1)"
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
probe)
    session lean repair
    settled_size "$WORK/sent.lean.utf8" > /dev/null
    # The probe's own REP, and no other.
    [ "$(LC_ALL=C grep -aoE $'\e\\[[0-9]*b' "$WORK/sent.lean.utf8" | wc -l)" = 1 ] ||
        fail "REP on a terminal that does not repeat what it does not take as ASCII"
    ;;
bytes)
    WAITS=record
    session pass no_repair utf8
    pass_bytes=$(settled_size "$WORK/sent.pass.utf8")
    stop_pty_pair
    WAITS=screens
    session lean no_repair
    lean_bytes=$(settled_size "$WORK/sent.lean.utf8")
    [ "$lean_bytes" -lt "$pass_bytes" ] ||
        fail "the remote end received $lean_bytes bytes in lean mode, $pass_bytes in pass mode"
    echo "the remote end received $pass_bytes bytes in pass mode, $lean_bytes in lean mode"
    stop_pty_pair
    # The default charset: the same keys, each sent once the bytes of the
    # step before it are there.
    WAITS=replay
    : > "$WORK/replayed"
    session pass no_repair cp437
    settled_size "$WORK/sent.pass.cp437" > /dev/null
    [ "$(wc -l < "$WORK/replayed")" = "$(wc -l < "$WORK/steps")" ] ||
        fail "$(wc -l < "$WORK/replayed") steps replayed of $(wc -l < "$WORK/steps")"
    iconv -f CP437 -t UTF-8 "$WORK/sent.pass.cp437" > "$WORK/converted" || fail "the code page 437 session is not code page 437"
    cmp "$WORK/converted" "$WORK/sent.pass.utf8" >&2 ||
        fail "the code page 437 session, converted to UTF-8, differs from the UTF-8 session"
    cmp -s "$WORK/sent.pass.cp437" "$WORK/sent.pass.utf8" && fail "both sessions sent the same bytes"
    echo "code page 437 on the line: $(stat -c %s "$WORK/sent.pass.cp437") bytes, the UTF-8 session's $pass_bytes converted"
    ;;
*) fail "unknown mode $MODE" ;;
esac
echo PASS
