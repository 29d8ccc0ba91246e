#!/usr/bin/env bash
# korvel served to a stock telnet client (inetutils-telnet) in a UTF-8 tmux
# pane: by socat (TCP-LISTEN ... fork EXEC) or by systemd-socket-activate,
# as `korvel --line 1` with UI_COM1=telnet and UI_COM1_CHARSET=utf8. The
# client must be in character mode with no manual step, the frames must show
# in UTF-8, and a session ends with the status the user's way out gives.
# Usage: korvel_telnet_test.sh KORVEL [socat|systemd|sessions|small|resize|resize_lean|idle]
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
. "$here/korvel_screens.sh"
KORVEL=$1
SCENARIO=${2:-socat}


# Each session records its status and standard error under $WORK/session.PID.
cat > "$WORK/session.sh" <<EOF
#!/usr/bin/env bash
UI_COM1=telnet UI_COM1_CHARSET=utf8 "$KORVEL" --line 1 2> "$WORK/session.\$\$.err"
echo \$? > "$WORK/session.\$\$.tmp" && mv "$WORK/session.\$\$.tmp" "$WORK/session.\$\$.status"
EOF
chmod +x "$WORK/session.sh"

# serve socat|systemd: a server on a free loopback port, in $PORT.
start_socat() {
    socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr,fork EXEC:"$WORK/session.sh" 2> "$WORK/server.err" &
}
start_systemd() { systemd-socket-activate --inetd -a -l 127.0.0.1:$PORT "$WORK/session.sh" 2> "$WORK/server.err" & }
serve() { listen_on_free_port "start_$1"; }

# client WINDOW [COLS ROWS]: telnet in a window of its own.
client() { run_in_window "$1" "${2:-80}" "${3:-24}" telnet 127.0.0.1 "$PORT"; }

# The statuses and standard errors of the sessions that have ended.
wait_sessions() {
    local want=$1 deadline=$((SECONDS + WAIT_LIMIT))
    until [ "$(find "$WORK" -name 'session.*.status' | wc -l)" -ge "$want" ]; do
        [ $SECONDS -lt $deadline ] || fail "$want session(s) did not end"
        sleep 0.05
    done
}

session_results() { cat "$WORK"/session.*.status | sort | tr '\n' ' '; }

walk() {
    local w=$1
    { main_screen; show; } | wait_screen "$w" "the desktop, in UTF-8, in character mode"
    main_highlight 0 | wait_reverse "$w" "the first item"
    T send-keys -t "t:$w" Down
    main_highlight 1 | wait_reverse "$w" "Down at once"
    T send-keys -t "t:$w" Down Down
    main_highlight 4 | wait_reverse "$w" "Down over the separator"
    T send-keys -t "t:$w" Up
    main_highlight 2 | wait_reverse "$w" "Up"
    T send-keys -t "t:$w" d
    main_highlight 6 | wait_reverse "$w" "hot letter d"
    T send-keys -t "t:$w" 1
    main_highlight 0 | wait_reverse "$w" "hot letter 1"
    # Enter arrives as CR NUL from this client.
    message_boxes "$w"
    printf '\e[1;1HGARBAGE\e[12;40HMORE' > "$(pane_tty "$w")"
    T send-keys -t "t:$w" C-l
    { main_screen; show; } | wait_screen "$w" "the desktop repaired by ^L"
}

leave_by_exit() {
    local w=$1
    T send-keys -t "t:$w" x Enter
    { main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        wait_screen "$w" "the exit question"
    T send-keys -t "t:$w" Enter
    client_said "$w" "Connection closed by foreign host."
}

# client_said WINDOW TEXT: the client has ended, saying TEXT.
client_said() {
    wait_exit "$1" > /dev/null
    grep -F -- "$2" "$WORK/stderr.$1" > /dev/null || fail "the client in window $1 did not say \"$2\": $(cat "$WORK/stderr.$1")"
}

case $SCENARIO in
socat | systemd)
    serve "$SCENARIO"
    client 0
    walk 0
    leave_by_exit 0
    wait_sessions 1
    # Exit confirmed in the main menu is a normal end.
    [ "$(session_results)" = "0 " ] || fail "session status $(session_results), expected 0"
    [ ! -s "$WORK"/session.*.err ] || fail "session wrote to standard error: $(cat "$WORK"/session.*.err)"
    ;;
sessions)
    serve socat
    client 0
    client 1
    client 2
    for w in 0 1 2; do
        { main_screen; show; } | wait_screen "$w" "the desktop of session $w"
    done
    T send-keys -t t:0 Down
    T send-keys -t t:1 d
    main_highlight 1 | wait_reverse 0 "Down in session 0"
    main_highlight 6 | wait_reverse 1 "hot letter d in session 1"
    main_highlight 0 | wait_reverse 2 "session 2 untouched"
    # The user of session 1 leaves through the client: status 0, no message;
    # the others go on.
    T send-keys -t t:1 C-]
    wait_text 1 "telnet>"
    T send-keys -t t:1 quit Enter
    wait_text 1 "Connection closed."
    wait_sessions 1
    [ "$(session_results)" = "0 " ] || fail "closing the client gave status $(session_results), expected 0"
    T send-keys -t t:2 Down
    main_highlight 1 | wait_reverse 2 "session 2 after session 1 left"
    main_highlight 1 | wait_reverse 0 "session 0 after session 1 left"
    leave_by_exit 0
    leave_by_exit 2
    wait_sessions 3
    [ "$(session_results)" = "0 0 0 " ] || fail "session statuses $(session_results)"
    for f in "$WORK"/session.*.err; do
        [ ! -s "$f" ] || fail "a session wrote to standard error: $(cat "$f")"
    done
    ;;
small)
    serve socat
    client 0 60 20
    wait_text 0 "korvel: the terminal is 60x20; it needs at least 80x24"
    client_said 0 "Connection closed by foreign host."
    wait_sessions 1
    [ "$(session_results)" = "1 " ] || fail "session status $(session_results), expected 1"
    [ "$(cat "$WORK"/session.*.err)" = "korvel: the terminal is 60x20; it needs at least 80x24" ] ||
        fail "standard error: $(cat "$WORK"/session.*.err)"
    ;;
resize | resize_lean)
    # The client's window resized under a session, as on the console: one
    # line while it is too small, keys acting meanwhile, and the screen back
    # as soon as it is big enough, with no key.
    [ "$SCENARIO" = resize ] || export UI_COM1_WIRE=lean
    serve socat
    client 0
    { main_screen; show; } | wait_screen 0 "the desktop"
    T resize-window -t t:0 -x 60 -y 20
    { echo "the terminal is 60x20; it needs at least 80x24"; for _ in $(seq 2 20); do echo; done; } |
        wait_screen 0 "the notice alone"
    T send-keys -t t:0 Down
    T resize-window -t t:0 -x 70 -y 30
    { echo "the terminal is 70x30; it needs at least 80x24"; for _ in $(seq 2 30); do echo; done; } |
        wait_screen 0 "the notice of the new size alone, the key's effect held"
    T resize-window -t t:0 -x 80 -y 24
    { main_screen; show; } | wait_screen 0 "the desktop repainted at 80x24"
    main_highlight 1 | wait_reverse 0 "the Down typed while too small"
    T send-keys -t t:0 Down
    main_highlight 2 | wait_reverse 0 "Down after the resize"
    leave_by_exit 0
    wait_sessions 1
    [ "$(session_results)" = "0 " ] || fail "session status $(session_results), expected 0"
    [ ! -s "$WORK"/session.*.err ] || fail "session wrote to standard error: $(cat "$WORK"/session.*.err)"
    ;;
idle)
    # Used once, then left: the idle limit closes the session as a client
    # that leaves does.
    export UI_COM1_IDLE=3
    serve socat
    client 0
    { main_screen; show; } | wait_screen 0 "the desktop"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down"
    wait_text 0 "korvel: COM1 idle for 3 s; session closed"
    client_said 0 "Connection closed by foreign host."
    wait_sessions 1
    [ "$(session_results)" = "0 " ] || fail "session status $(session_results), expected 0"
    [ ! -s "$WORK"/session.*.err ] || fail "session wrote to standard error: $(cat "$WORK"/session.*.err)"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
# Every session has ended before the work directory goes.
started=$(find "$WORK" -name 'session.*.err' | wc -l)
wait_sessions "$started"
echo "PASS: $SCENARIO"
