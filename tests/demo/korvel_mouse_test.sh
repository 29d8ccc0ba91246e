#!/usr/bin/env bash
# The mouse in the demo, opt-in: with UI_MOUSE=on (or UI_COM1_MOUSE=on for a
# telnet line) SGR reports are asked for at start and turned off at the end;
# a click on a menu line highlights it, a second click chooses it, a click on
# a choice box's button chooses it, the wheel moves the highlight, a click
# elsewhere does nothing. Off (the default) the terminal is never asked and
# a report changes nothing. The program on a pty with libvterm as its
# terminal, the reports typed as xterm sends them.
# Usage: korvel_mouse_test.sh KORVEL VTERM_PTY console|telnet|off
set -euo pipefail
KORVEL=$1
VTERM_PTY=$2
SCENARIO=$3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ui-mouse.XXXXXX")
SERVER=
cleanup() {
    [ -z "$SERVER" ] || kill "$SERVER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
unset UI_WIRE UI_CHARSET UI_COM1 UI_COM1_WIRE UI_COM1_CHARSET UI_MOUSE UI_COM1_MOUSE
export LC_ALL=C.UTF-8 LANG=C.UTF-8
fail() { echo "FAIL: $*" >&2; [ ! -s "$WORK/out" ] || sed 's/^/    /' "$WORK/out" | grep -v '░░░░░░░░░░' >&2; exit 1; }

# Rows and columns counted from 1, as the reports count them: the main menu's
# line 2 on row 8 from column 5, the colour box's No on row 14, columns 55
# to 58.
cat > "$WORK/script" <<'SCRIPT'
mouse on
wait ? for Help
screen
key click:40,20
highlight
key click:6,8
highlight
key click:29,8
highlight
key click:6,8
wait Would you like the color on?
key click:50,14
key click:56,14
wait B & W Mode
key wheeldown:70,3
highlight
key wheelup:70,3
key wheelup:70,3
highlight
key x
key Enter
key Enter
end
SCRIPT

# Off: the same clicks change nothing, and the keys still work after them.
cat > "$WORK/off" <<'SCRIPT'
mouse on
wait ? for Help
key click:6,8
highlight
key click:6,8
key wheeldown:70,3
screen
key x
key Enter
key Enter
end
SCRIPT

case $SCENARIO in
console | off)
    [ "$SCENARIO" = off ] || export UI_MOUSE=on
    command="exec $KORVEL --console"
    ;;
telnet)
    cat > "$WORK/session.sh" <<SESSION
#!/usr/bin/env bash
UI_COM1=telnet UI_COM1_CHARSET=utf8 UI_COM1_MOUSE=on exec "$KORVEL" --line 1
SESSION
    chmod +x "$WORK/session.sh"
    for try in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 40000))
        socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh",nofork 2> "$WORK/server.err" &
        SERVER=$!
        deadline=$((SECONDS + 5))
        while kill -0 "$SERVER" 2>/dev/null && ! ss -ltnH "sport = :$port" | grep . > /dev/null; do
            [ $SECONDS -lt $deadline ] || break
            sleep 0.05
        done
        kill -0 "$SERVER" 2>/dev/null && break
        SERVER=
    done
    [ -n "$SERVER" ] || fail "no server on a loopback port"
    command="exec telnet 127.0.0.1 $port"
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
script=$WORK/script
[ "$SCENARIO" != off ] || script=$WORK/off
"$VTERM_PTY" 80 24 "$script" "$command" > "$WORK/out" || true

# block NAME STEP: what the script printed for that step.
block() { sed -n "/^--- $1 $2\$/,/^\\(--- \\|status \\)/p" "$WORK/out" | sed '1d;/^\(--- \|status \)/d'; }
highlight() { block highlight "$1"; }
main_line() { printf '%s:%s\n' "$1" "$2"; }
if [ "$SCENARIO" = off ]; then
    grep -qx 'mouse off, cursor shown' "$WORK/out" || fail "the terminal was asked for mouse reports"
    [ "$(highlight 4)" = "$(main_line 6 ' 1. WinMessage examples ')" ] || fail "a report moved the highlight with the mouse off"
    ! block screen 7 | grep -q 'Would you like' || fail "a click opened the colour box with the mouse off"
    grep -qx 'status 0' "$WORK/out" || fail "the keys after the reports did not reach the program"
    echo "PASS: no mouse unless asked for"
    exit 0
fi
grep -qx 'mouse on sgr, cursor shown' "$WORK/out" || fail "no SGR mouse reports asked for at start"
[ "$(highlight 5)" = "$(main_line 6 ' 1. WinMessage examples ')" ] || fail "a click on the desktop moved the highlight"
[ "$(highlight 7)" = "$(main_line 7 ' 2. WinYesNo example    ')" ] || fail "a click on line 2 did not highlight it"
[ "$(highlight 9)" = "$(main_line 7 ' 2. WinYesNo example    ')" ] || fail "a click on the frame changed the highlight"
[ "$(highlight 16)" = "$(main_line 8 ' 3. WinOnOff example    ')" ] || fail "the wheel did not move the highlight down"
[ "$(highlight 19)" = "$(main_line 6 ' 1. WinMessage examples ')" ] || fail "the wheel did not move the highlight up"
grep -qx 'status 0' "$WORK/out" || fail "the program did not end with status 0"
grep -qx 'at the end: mouse off, cursor shown' "$WORK/out" || fail "mouse reports left on at the end"
echo "PASS: the mouse, $SCENARIO"
