#!/usr/bin/env bash
# The start-up dialogue on a connection shows what is typed, as a terminal
# in cooked mode would: characters, Backspace (and DEL) rubbing out the last
# one, ^U the line, a blank line skipped. korvel is served by socat
# (UI_COM1=stdio, a raw client, for which korvel echoes) or over telnet (a
# telnet client, which edits and echoes its lines itself until korvel asks
# for character mode as the line opens: nothing is echoed twice), each
# client on a pty with libvterm as its terminal.
# Usage: korvel_dialogue_echo_test.sh KORVEL VTERM_PTY stdio|telnet
set -euo pipefail
KORVEL=$1
VTERM_PTY=$2
SCENARIO=$3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ui-dialogue.XXXXXX")
SERVER=
cleanup() {
    [ -z "$SERVER" ] || kill "$SERVER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
unset UI_WIRE UI_CHARSET UI_COM1 UI_COM1_WIRE UI_COM1_CHARSET
export LC_ALL=C.UTF-8 LANG=C.UTF-8
fail() { echo "FAIL: $*" >&2; exit 1; }

case $SCENARIO in
stdio)
    export UI_COM1=stdio
    client="exec socat -,raw,echo=0 TCP:127.0.0.1:PORT"
    said=
    ;;
telnet)
    export UI_COM1=telnet
    client="exec telnet 127.0.0.1 PORT"
    said="Trying 127.0.0.1...|Connected to 127.0.0.1.|Escape character is '^]'."
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
export UI_COM1_CHARSET=utf8
for try in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr EXEC:"$KORVEL",nofork 2> "$WORK/server.err" &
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

cat > "$WORK/script" <<'SCRIPT'
wait Selection?
key Enter
text 9
key C-u
text 7
key BSpace
text 2
screen
key Enter
wait 9600 baud
text x1
key BSpace BSpace
text 1
screen
key Enter
wait ? for Help
key x
key Enter
key Enter
end
SCRIPT
"$VTERM_PTY" 80 24 "$WORK/script" "${client/PORT/$port}" > "$WORK/out" || fail "the client run failed: $(cat "$WORK/out")"
# The screens, trailing blank lines aside.
screen_of() {
    sed -n "/^--- screen $1\$/,/^\(--- \|status \)/p" "$WORK/out" | sed '1d;/^\(--- \|status \)/d' |
        sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
# What the client itself says first, a line each.
{ [ -z "$said" ] || tr '|' '\n' <<<"$said"; } > "$WORK/said"
cat "$WORK/said" - > "$WORK/first" <<'SCREEN'

Korvel PC Demo Program - Ver 0.1
Choose operating mode:
   1. Local PC Screen (requires ANSI.SYS)
   2. Remote RS-232
   3. Quit
Selection?
2
SCREEN
cat "$WORK/said" - > "$WORK/second" <<'SCREEN'

Korvel PC Demo Program - Ver 0.1
Choose operating mode:
   1. Local PC Screen (requires ANSI.SYS)
   2. Remote RS-232
   3. Quit
Selection?
2

Choose PC COM port:
(Demo uses 9600 baud.)
   1. COM1
   2. COM2
   3. Quit
Selection? 1
SCREEN
screen_of 8 | diff "$WORK/first" - >&2 || fail "the first answer is not echoed as typed"
screen_of 14 | diff "$WORK/second" - >&2 || fail "the second answer is not echoed as typed"
grep -qx 'status 0' "$WORK/out" || fail "the client did not end with korvel: $(tail -3 "$WORK/out")"
wait "$SERVER" || fail "korvel ended with status $?: $(cat "$WORK/server.err")"
SERVER=
echo "PASS: the dialogue echoes on a $SCENARIO connection"
