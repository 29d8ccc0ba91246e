#!/usr/bin/env bash
# The check list, the radio list, the gauge and the text viewer of the
# dialogs' probe in a real terminal (a UTF-8 tmux pane), on the console or
# served over telnet to a stock client, in pass or lean wire mode: a check
# list longer than the screen scrolls with its marks, page keys and ticks; a
# radio list moves its mark; a gauge fills its bar; a text viewer follows a
# file that grows while it is open, stays where the user scrolled, and
# follows again after End. Each program prints what its dialog returned
# after it gave the terminal back.
# Usage: dialogs_test.sh DIALOGS_PROBE console_pass|console_lean|telnet_pass|telnet_lean
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=$2
WIRE=${SCENARIO#*_}
LOG=$WORK/follow.log

case $SCENARIO in
console_pass | console_lean) ;;
telnet_pass | telnet_lean)
    cat > "$WORK/session.sh" <<EOF
#!/usr/bin/env bash
exec env UI_COM1=telnet UI_COM1_CHARSET=utf8 UI_COM1_WIRE=$WIRE "$PROBE" --line "\$@" 2>> "$WORK/session.err"
EOF
    chmod +x "$WORK/session.sh"
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

# open WINDOW ARG...: the probe with these arguments in a window of its own.
open() {
    local w=$1
    shift
    case $SCENARIO in
    console_*) run_in_window "$w" 80 24 env UI_WIRE="$WIRE" UI_CHARSET=utf8 "$PROBE" "$@" ;;
    telnet_*)
        # A server of one session on a port of its own, and a client.
        SESSION_ARGS="$*"
        start_server() {
            socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh $SESSION_ARGS" \
                2>> "$WORK/server.err" &
        }
        listen_on_free_port start_server
        run_in_window "$w" 80 24 telnet 127.0.0.1 "$PORT"
        ;;
    esac
}

K() { local w=$1; shift; T send-keys -t "t:$w" "$@"; }

# The check list's lines, "svcNN  Service NN", at (10, 1): 20 of 30 shown.
SHOWN=20
line_of() { printf 'svc%02d  Service %02d' "$1" "$1"; }
# check_screen FIRST POINTER TICKED...: the desktop with the list from line
# FIRST, the pointer on line POINTER, the lines TICKED ticked.
check_screen() {
    local first=$1 h=$2 r i mark
    shift 2
    local ticked=" $* "
    new_screen
    local top="┌─[ Services ]$(rep ─ 9)"
    [ "$first" -gt 0 ] && top+="^" || top+="─"
    put 1 10 "$top┐"
    for ((i = first; i < first + SHOWN; i++)); do
        r=$((2 + i - first))
        mark=" "
        [[ $ticked == *" $i "* ]] && mark=X
        [ "$i" = "$h" ] && put $r 10 "│>[$mark] $(line_of $i) │" || put $r 10 "│ [$mark] $(line_of $i) │"
    done
    local bottom="└$(rep ─ 22)"
    [ $((first + SHOWN)) -lt 30 ] && bottom+="v" || bottom+="─"
    put 22 10 "$bottom┘"
    show
}

# result WINDOW TEXT: the probe printed TEXT after the stop.
result() {
    wait_text "$1" "$2"
    case $SCENARIO in
    console_*)
        expect_status "$1" 0
        expect_restored "$1"
        expect_stderr "$1" ""
        ;;
    esac
}

# wait_row WINDOW ROW TEXT: until screen row ROW (from 0) holds TEXT.
wait_row() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until screen_of "t:$1" | sed -n "$(($2 + 1))p" | grep -F -- "$3" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "row $2 of window $1 does not hold \"$3\""
        sleep 0.05
    done
}

downs() { local i; for ((i = 0; i < $1; i++)); do printf '%s\n' Down; done; }

# A check list of 30 lines, longer than the screen.
open 0 check 30
check_screen 0 0 3 5 | wait_screen 0 "the first lines of the check list"
# shellcheck disable=SC2046
K 0 $(downs 20)
check_screen 1 20 3 5 | wait_screen 0 "Down past the last line shown: the lines move, ^ above"
K 0 Space
check_screen 1 20 3 5 20 | wait_screen 0 "Space ticks the line"
K 0 NPage
check_screen 10 29 3 5 20 | wait_screen 0 "Page Down: the last page, the last line"
K 0 Up Space
check_screen 10 28 3 5 20 28 | wait_screen 0 "Up and Space"
K 0 PPage s
check_screen 0 9 3 5 20 28 | wait_screen 0 "Page Up, then the letter s: the next line, round the end"
K 0 Home Space Enter
result 0 "result 5: 0 3 5 20 28"

# A radio list of six speeds.
open 1 radio 6
wait_text 1 "│>(*) 1200 baud │"
wait_text 1 "│ ( ) 300 baud  │"
K 1 Down Space
wait_text 1 "│>(*) 2400 baud │"
wait_text 1 "│ ( ) 1200 baud │"
K 1 Enter
result 1 "result 3: chosen 3"

# A gauge: a step of 1 % a key.
open 2 gauge
wait_text 2 "│ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   0% │"
for _ in $(seq 50); do K 2 x; done
wait_text 2 "│ █████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░  50% │"
K 2 Escape
wait_text 2 "│ Writing the image$(rep ' ' 39)│"
K 2 x
result 2 "gauge at 50%"

# A text viewer following a file that grows while it is open.
for i in $(seq -w 1 30); do echo "boot: step $i"; done > "$LOG"
open 3 follow "$LOG"
wait_row 3 20 "│ boot: step 30"
echo "net: link up" >> "$LOG"
wait_row 3 20 "│ net: link up"
K 3 Up Up
wait_row 3 20 "│ boot: step 29"
echo "net: address 10.0.0.7" >> "$LOG"
sleep 0.5
wait_row 3 20 "│ boot: step 29"
wait_row 3 21 "  90% ─┘"
K 3 End
wait_row 3 20 "│ net: address 10.0.0.7"
echo "sshd: listening" >> "$LOG"
wait_row 3 20 "│ sshd: listening"
wait_row 3 21 " 100% ─┘"
K 3 Escape
result 3 "result -2"

case $SCENARIO in
telnet_*) [ ! -s "$WORK/session.err" ] || fail "standard error of the sessions: $(cat "$WORK/session.err")" ;;
esac
echo "PASS: dialogs, $SCENARIO"
