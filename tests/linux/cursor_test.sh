#!/usr/bin/env bash
# The cursor in lean mode: hidden while a menu waits, shown where line input
# echoes, and shown again on every way out (the menu's end and the stop that
# follows, a terminating signal, a stop from outside and back with fg). In
# pass mode the program never hides it. Read from tmux's cursor flag. The
# mouse reports (UI_MOUSE=on) likewise: on while the program runs, off on
# every way out, from tmux's mouse flags.
# Usage: cursor_test.sh PICK_PROBE ECHO_PROBE lean_menu|pass_menu|lean_line|lean_signal|lean_stop|lean_telnet|
#        mouse_exit|mouse_signal|mouse_stop
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PICK=$1
ECHO=$2
SCENARIO=$3

cursor_of() { T display -p -t "t:$1" '#{cursor_flag}'; }
# 1 while SGR mouse reports of presses and releases are on, else 0.
mouse_of() { T display -p -t "t:$1" '#{?#{&&:#{mouse_standard_flag},#{mouse_sgr_flag}},1,0}'; }
wait_mouse() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ "$(mouse_of "$1")" = "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "the mouse reports are $( [ "$2" = 1 ] && echo off || echo on) $3"
        sleep 0.05
    done
}
# wait_cursor WINDOW 0|1 WHAT: until the cursor is hidden (0) or shown (1).
wait_cursor() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ "$(cursor_of "$1")" = "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "the cursor is $( [ "$2" = 1 ] && echo hidden || echo shown) $3"
        sleep 0.05
    done
}
# stays WINDOW 0|1 WHAT: the cursor keeps that state for a while.
stays() {
    local i
    for i in 1 2 3 4 5 6; do
        [ "$(cursor_of "$1")" = "$2" ] || fail "the cursor changed $3"
        sleep 0.05
    done
}

case $SCENARIO in
lean_menu)
    run_in_window 0 80 24 env UI_WIRE=lean "$PICK"
    wait_text 0 "[ Pick ]"
    wait_cursor 0 0 "while the menu waits"
    T send-keys -t t:0 Down Down
    wait_text 0 "02 Charlie"
    stays 0 0 "as the highlight moves"
    T send-keys -t t:0 Enter
    expect_status 0 0
    wait_cursor 0 1 "after the stop"
    expect_restored 0
    ;;
pass_menu)
    run_in_window 0 80 24 "$PICK"
    wait_text 0 "[ Pick ]"
    stays 0 1 "in pass mode"
    T send-keys -t t:0 Down Enter
    expect_status 0 0
    ;;
lean_line)
    run_in_window 0 80 24 env UI_WIRE=lean "$ECHO"
    wait_text 0 "Name:"
    wait_cursor 0 1 "where the line input echoes"
    T send-keys -t t:0 -l abc
    wait_text 0 "Name:  abc"
    stays 0 1 "while typing"
    [ "$(T display -p -t t:0 '#{cursor_x},#{cursor_y}')" = "13,5" ] || fail "the cursor is not after the echo"
    T send-keys -t t:0 Enter
    expect_status 0 0
    wait_text 0 "line: abc"
    ;;
lean_signal)
    run_in_window 0 80 24 env UI_WIRE=lean "$PICK"
    wait_text 0 "[ Pick ]"
    wait_cursor 0 0 "while the menu waits"
    kill -TERM "$(program_pid 0)"
    wait_exit 0 > /dev/null
    wait_cursor 0 1 "after SIGTERM"
    expect_restored 0
    ;;
lean_stop)
    T new-session -d -x 80 -y 24 -s t "env -i PATH=$PATH TERM=tmux-256color HOME=$WORK PS1='shell\$ ' UI_WIRE=lean bash --norc --noprofile -i"
    T set-option -t t -g status off >/dev/null 2>&1 || true
    wait_text 0 "shell\$"
    T send-keys -t t:0 "bash -c 'echo \$\$ > $WORK/pid.0; exec \"\$0\"' $PICK" Enter
    wait_text 0 "[ Pick ]"
    wait_cursor 0 0 "while the menu waits"
    kill -TSTP "$(program_pid 0)"
    wait_text 0 "Stopped"
    wait_cursor 0 1 "for the shell while stopped"
    T send-keys -t t:0 fg Enter
    wait_text 0 "[ Pick ]"
    wait_cursor 0 0 "after fg"
    T send-keys -t t:0 Enter
    wait_text 0 "shell\$"
    wait_cursor 0 1 "at the end"
    ;;
lean_telnet)
    # The probe on a telnet line, the client in window 0: a signal that
    # ends the probe shows the cursor on the line too.
    cat > "$WORK/session.sh" <<SESSION
#!/usr/bin/env bash
echo \$\$ > "$WORK/probe.pid"
UI_COM1=telnet UI_COM1_WIRE=lean UI_COM1_CHARSET=utf8 exec "$PICK" --line
SESSION
    chmod +x "$WORK/session.sh"
    start_server() {
        # nofork: the probe's own descriptor is the connection, so that
        # nothing it wrote before the signal is lost in a relay.
        socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh",nofork 2> "$WORK/server.err" &
    }
    listen_on_free_port start_server
    run_in_window 0 80 24 telnet 127.0.0.1 "$PORT"
    wait_text 0 "[ Pick ]"
    wait_cursor 0 0 "on the line while the menu waits"
    kill -TERM "$(cat "$WORK/probe.pid")"
    wait_cursor 0 1 "on the line after SIGTERM"
    ;;
mouse_exit)
    run_in_window 0 80 24 env UI_MOUSE=on "$PICK"
    wait_text 0 "[ Pick ]"
    wait_mouse 0 1 "while the menu waits"
    T send-keys -t t:0 Enter
    expect_status 0 0
    wait_mouse 0 0 "after the menu's end"
    ;;
mouse_signal)
    run_in_window 0 80 24 env UI_MOUSE=on UI_WIRE=lean "$PICK"
    wait_text 0 "[ Pick ]"
    wait_mouse 0 1 "while the menu waits"
    kill -TERM "$(program_pid 0)"
    wait_exit 0 > /dev/null
    wait_mouse 0 0 "after SIGTERM"
    wait_cursor 0 1 "after SIGTERM"
    ;;
mouse_stop)
    T new-session -d -x 80 -y 24 -s t "env -i PATH=$PATH TERM=tmux-256color HOME=$WORK PS1='shell\$ ' UI_MOUSE=on bash --norc --noprofile -i"
    T set-option -t t -g status off >/dev/null 2>&1 || true
    wait_text 0 "shell\$"
    T send-keys -t t:0 "bash -c 'echo \$\$ > $WORK/pid.0; exec \"\$0\"' $PICK" Enter
    wait_text 0 "[ Pick ]"
    wait_mouse 0 1 "while the menu waits"
    kill -TSTP "$(program_pid 0)"
    wait_text 0 "Stopped"
    wait_mouse 0 0 "for the shell while stopped"
    T send-keys -t t:0 fg Enter
    wait_mouse 0 1 "after fg"
    T send-keys -t t:0 Enter
    wait_text 0 "shell\$"
    wait_mouse 0 0 "at the end"
    ;;
*)
    echo "unknown scenario $SCENARIO" >&2
    exit 2
    ;;
esac
echo "PASS: the cursor, $SCENARIO"
