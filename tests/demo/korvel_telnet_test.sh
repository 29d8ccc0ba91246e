#!/usr/bin/env bash
# korvel served to a stock telnet client (inetutils-telnet) in a UTF-8 tmux
# pane: by socat (TCP-LISTEN ... fork EXEC) or by systemd-socket-activate,
# as `korvel --line 1` with UI_COM1=telnet and UI_COM1_CHARSET=utf8. The
# client must be in character mode with no manual step, the frames must show
# in UTF-8, and a session ends with the status the user's way out gives.
# Usage: korvel_telnet_test.sh KORVEL [socat|systemd|sessions|small|resize|resize_lean|idle|
#        ttype_xterm|ttype_screen|ttype_tmux|ttype_raw|wrap]
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
. "$here/korvel_screens.sh"
KORVEL=$1
SCENARIO=${2:-socat}


# Each session records its status and standard error under $WORK/session.PID.
cat > "$WORK/session.sh" <<EOF
#!/usr/bin/env bash
UI_COM1=telnet UI_COM1_CHARSET=\${UI_COM1_CHARSET:-utf8} "$KORVEL" --line 1 2> "$WORK/session.\$\$.err"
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

# relay: one connection on a free loopback port, in $RELAY, passed on to
# the server; what the client sends goes to $WORK/from_client, what the
# program sends to $WIRE ($WORK/wire unless set).
relay() {
    local port=$PORT
    WIRE=${WIRE:-$WORK/wire}
    start_relay() {
        socat -r "$WORK/from_client" -R "$WIRE" TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr \
            TCP:127.0.0.1:$port 2> "$WORK/relay.err" &
    }
    listen_on_free_port start_relay
    RELAY=$PORT
    PORT=$port
}

# relayed_client WINDOW COLS TERM: telnet through the relay, in a pane of
# COLS x 24 whose TERM is TERM. A later window starts as wide as the first
# and is then resized, which the client reports.
relayed_client() {
    run_in_window "$1" "$2" 24 env TERM="$3" telnet 127.0.0.1 "$RELAY"
    [ "$1" = 0 ] || T resize-window -t "t:$1" -x "$2" -y 24
}

wire_size() { stat -c %s "$WIRE" 2>/dev/null || echo 0; }

# settled_wire: until the program has sent nothing for half a second; prints
# how many bytes it has sent.
settled_wire() {
    local size last=-1 deadline=$((SECONDS + WAIT_LIMIT))
    while size=$(wire_size); [ "$size" != "$last" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program kept sending"
        last=$size
        sleep 0.5
    done
    echo "$size"
}

# has_rep FROM: whether the program sent REP (CSI n b) after byte FROM.
has_rep() { perl -0777 -ne 'BEGIN { $from = shift } exit(substr($_, $from) =~ /\e\[\d+b/ ? 0 : 1)' "$1" "$WIRE"; }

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
ttype_xterm | ttype_screen | ttype_tmux)
    # The client in a pane whose TERM is xterm's own, or a screen or tmux
    # name, tells it when asked: REP goes out only to xterm, once the name is
    # in (here for the repaint ^L asks for). In the DEC line set, which tmux
    # repeats as xterm does; the screen is right either way.
    case $SCENARIO in
    ttype_xterm) term=xterm-256color ;;
    ttype_screen) term=screen-256color ;;
    ttype_tmux) term=tmux-256color ;;
    esac
    export UI_COM1_WIRE=lean UI_COM1_CHARSET=ascii
    serve socat
    relay
    relayed_client 0 80 "$term"
    shown() { dec_rows > "$WORK/expected"; wait_same "$WORK/expected" "screen of window 0 is not $1" dec_screen_of t:0; }
    { main_screen; show; } | shown "the desktop"
    name=${term^^}
    perl -0777 -ne 'BEGIN { $n = shift } exit(/\xFF\xFA\x18\x00\Q$n\E\xFF\xF0/ ? 0 : 1)' "$name" "$WORK/from_client" ||
        fail "the client did not name its terminal $name"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down"
    from=$(settled_wire)
    T send-keys -t t:0 C-l
    { main_screen; show; } | shown "the desktop repainted"
    settled_wire > /dev/null
    if [ "$SCENARIO" = ttype_xterm ]; then
        has_rep "$from" || fail "no REP to xterm in the repaint"
    else
        ! has_rep 0 || fail "REP sent to a terminal named $name"
    fi
    T send-keys -t t:0 Up
    main_highlight 0 | wait_reverse 0 "Up"
    T send-keys -t t:0 Enter
    { main_screen; message_box 5 9 "Hey!" " This is a WinMessage() popup with a title. Press any key to close..."; show; } |
        shown "the first message box"
    T send-keys -t t:0 Escape
    { main_screen; show; } | shown "the desktop again"
    T send-keys -t t:0 x Enter
    { main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        shown "the exit question"
    T send-keys -t t:0 Enter
    client_said 0 "Connection closed by foreign host."
    wait_sessions 1
    [ "$(session_results)" = "0 " ] || fail "session status $(session_results), expected 0"
    [ ! -s "$WORK"/session.*.err ] || fail "session wrote to standard error: $(cat "$WORK"/session.*.err)"
    ;;
ttype_raw)
    # Clients of our own: one that refuses to tell, one whose name is
    # garbled, one whose name is too long, one that never ends its answer,
    # and one that says xterm, to show REP would be seen. Each then asks for
    # a repaint (^L) and leaves.
    export UI_COM1_WIRE=lean UI_COM1_CHARSET=ascii
    serve socat
    cat > "$WORK/client.py" <<'PY'
import socket, sys, time
port, mode = int(sys.argv[1]), sys.argv[2]
IAC, SB, SE = b"\xff", b"\xff\xfa", b"\xff\xf0"
ACKS = b"\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x1f" + SB + b"\x1f\x00\x50\x00\x18" + SE
SEND = SB + b"\x18\x01" + SE
NAMES = {"garbled": b"XTERM\x07\x1b[2J\xc3\xa9", "overlong": b"XTERM-256COLOR" + b"-X" * 20, "xterm": b"XTERM"}
s = socket.create_connection(("127.0.0.1", port), timeout=10)
got = b""
def read_until(pred, what):
    global got
    end = time.time() + 10
    while not pred():
        if time.time() > end:
            sys.exit(f"{mode}: {what} never came")
        s.settimeout(max(0.05, end - time.time()))
        try:
            d = s.recv(65536)
        except socket.timeout:
            continue
        if not d:
            sys.exit(f"{mode}: the session closed")
        got += d
def settle():
    global got
    s.settimeout(0.5)
    try:
        while d := s.recv(65536):
            got += d
    except socket.timeout:
        pass
s.sendall(ACKS + (b"\xff\xfc\x18" if mode == "refuse" else b"\xff\xfb\x18"))
if mode != "refuse":
    read_until(lambda: SEND in got, "the question for the terminal type")
    if mode == "unended":
        # An answer without IAC SE: the next command ends it.
        s.sendall(SB + b"\x18\x00XTERM" + b"\xff\xf1")
    else:
        s.sendall(SB + b"\x18\x00" + NAMES[mode].replace(IAC, IAC + IAC) + SE)
# A whole screen is well over 200 bytes, even with REP; it has come once the
# program sends nothing more for a while.
read_until(lambda: len(got) > 200, "the desktop")
settle()
if got.count(SEND) != (0 if mode == "refuse" else 1):
    sys.exit(f"{mode}: asked {got.count(SEND)} times")
start = len(got)
s.sendall(b"\x0c")
read_until(lambda: len(got) > start + 200, "the repaint")
settle()
import re
rep = re.search(rb"\x1b\[\d+b", got) is not None
if rep != (mode == "xterm"):
    sys.exit(f"{mode}: REP {'sent' if rep else 'not sent'}")
s.close()
print(f"{mode}: ok")
PY
    n=0
    for mode in refuse garbled overlong unended xterm; do
        timeout 30 python3 "$WORK/client.py" "$PORT" "$mode" || fail "raw client $mode"
        n=$((n + 1))
        wait_sessions "$n"
    done
    [ "$(session_results)" = "0 0 0 0 0 " ] || fail "session statuses $(session_results)"
    for f in "$WORK"/session.*.err; do
        [ ! -s "$f" ] || fail "a session wrote to standard error: $(cat "$f")"
    done
    ;;
wrap)
    # A lean session repainted in a client window of 80 columns ends each
    # full row by wrapping, in fewer bytes than in one of 100 (reported after
    # 80, as the window is resized), where it never counts on a wrap; the
    # screen is right in both.
    export UI_COM1_WIRE=lean
    serve socat
    for cols in 80 100; do
        WIRE=$WORK/wire.$cols
        relay
        w=$((cols / 100))
        relayed_client "$w" "$cols" tmux-256color
        { main_screen; show; } | wait_screen "$w" "the desktop in $cols columns"
        T send-keys -t "t:$w" Down
        main_highlight 1 | wait_reverse "$w" "Down in $cols columns"
        from=$(settled_wire)
        printf '\e[1;1HGARBAGE\e[12;40HMORE' > "$(pane_tty "$w")"
        T send-keys -t "t:$w" C-l
        { main_screen; show; } | wait_screen "$w" "the desktop repainted in $cols columns"
        eval "repaint_$cols=\$((\$(settled_wire) - from))"
        leave_by_exit "$w"
    done
    # 22 full rows (the bottom one never wraps) each save a cursor move.
    [ $((repaint_80 + 22)) -le "$repaint_100" ] ||
        fail "a repaint took $repaint_80 bytes in 80 columns and $repaint_100 in 100"
    wait_sessions 2
    [ "$(session_results)" = "0 0 " ] || fail "session statuses $(session_results)"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
# Every session has ended before the work directory goes.
started=$(find "$WORK" -name 'session.*.err' | wc -l)
wait_sessions "$started"
echo "PASS: $SCENARIO"
