#!/usr/bin/env bash
# korvel in windows larger than 80 x 24, in pass mode on one pty and in lean
# mode on another, each with libvterm as its terminal (tmux does not report
# the colour of erased cells), the same keys typed into both: at every step,
# and after each resize, both show the same in every cell of the window, the
# margins right of the 80th column and below the screen included. On the
# console the program learns the window from its terminal; over telnet from
# the client's window size reports (a telnet client in each pty).
# Usage: korvel_window_test.sh KORVEL VTERM_PTY console|telnet
set -euo pipefail
KORVEL=$1
VTERM_PTY=$2
SCENARIO=$3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ui-window.XXXXXX")
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
unset UI_WIRE UI_CHARSET UI_COM1 UI_COM1_WIRE UI_COM1_CHARSET UI_TERM_CAPS UI_COM1_TERM_CAPS
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# A walk: the colour box answered No (black and white, where blanks to the
# end of a row go in the default colour), sub-menus, the pick list, help,
# the colour back, a repaint; then resized, with keys in each window.
cat > "$WORK/script" <<'SCRIPT'
wait ? for Help
screen
key Down
key Enter
key Right
key Enter
key Down
key Enter
key Escape
key Down Down
key Enter
key Down Down
key Enter
key Down
key Enter
key Escape
key Escape
key C-b
key ?
key Escape
key Up Up Up
key Enter
key a
key Escape
key C-b
key C-l
resize 80 25
key Down Down
key Enter
key Escape
resize 200 60
key Up
key C-b
key Down
key Enter
key Escape
resize 81 24
key Down
resize 80 24
key Up
resize 132 43
key Down
key x
key Enter
key Enter
SCRIPT

case $SCENARIO in
console)
    "$VTERM_PTY" 120 30 "$WORK/script" "exec $KORVEL --console" "UI_WIRE=lean exec $KORVEL --console"
    ;;
telnet)
    cat > "$WORK/session.sh" <<SESSION
#!/usr/bin/env bash
UI_COM1=telnet UI_COM1_CHARSET=utf8 UI_COM1_WIRE=\$1 exec "$KORVEL" --line 1
SESSION
    chmod +x "$WORK/session.sh"
    ports=()
    for wire in pass lean; do
        for try in 1 2 3 4 5 6 7 8; do
            port=$((20000 + RANDOM % 40000))
            socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork EXEC:"$WORK/session.sh $wire" 2> "$WORK/server.err" &
            pid=$!
            deadline=$((SECONDS + 5))
            while kill -0 "$pid" 2>/dev/null && ! ss -ltnH "sport = :$port" | grep . > /dev/null; do
                [ $SECONDS -lt $deadline ] || break
                sleep 0.05
            done
            if kill -0 "$pid" 2>/dev/null; then
                PIDS+=("$pid")
                ports+=("$port")
                break
            fi
        done
    done
    [ ${#ports[@]} = 2 ] || { echo "FAIL: no servers on loopback ports" >&2; exit 1; }
    "$VTERM_PTY" 120 30 "$WORK/script" "exec telnet 127.0.0.1 ${ports[0]}" "exec telnet 127.0.0.1 ${ports[1]}"
    ;;
*)
    echo "unknown scenario $SCENARIO" >&2
    exit 2
    ;;
esac
