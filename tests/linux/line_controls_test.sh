#!/usr/bin/env bash
# Control bytes typed into RxString between characters, in a real terminal:
# none of them reaches the terminal (every byte the program writes while the
# user types is recorded), the field shows only the characters, the cursor
# waits after them, and the text the program prints after the stop holds
# only them. On the console of a tmux pane, and on a line (a socat pty
# pair, picocom in a pane at the remote end) whose keys are written to the
# remote end as they are, NUL included.
# Usage: line_controls_test.sh ECHO_PROBE console|line
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
WHERE=$2

# Every control byte but those line input acts on (Backspace 08, line feed
# 0a, Enter 0d, ^Z 1a, Escape 1b) and ^C (03), which ends the program on
# the console; NUL (00) only on the line, where it arrives as a byte.
CONTROLS=(01 02 04 05 06 07 09 0b 0c 0e 0f 10 11 12 13 14 15 16 17 18 19 1c 1d 1e 1f)

case $WHERE in
console)
    run_in_window 0 80 24 env UI_CHARSET=utf8 "$PROBE"
    PROGRAM=0
    wait_text 0 "Name:"
    T pipe-pane -t t:0 "cat > '$WORK/sent'"
    type_bytes() { T send-keys -t t:0 -H "$@"; }
    ;;
line)
    start_pty_pair "$WORK/sent"
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$PROBE" --line
    PROGRAM=1
    CONTROLS=(00 "${CONTROLS[@]}")
    wait_text 0 "Name:"
    # Straight into the remote end: picocom would take ^A as its own.
    type_bytes() {
        local b s=""
        for b in "$@"; do s+="\\x$b"; done
        printf '%b' "$s" > "$WORK/remote"
    }
    ;;
*) fail "unknown place $WHERE" ;;
esac

typed=""
for letter in a b c; do
    type_bytes "$(printf '%x' "'$letter")" "${CONTROLS[@]}"
    typed+=$letter
    wait_text 0 "   Name:  $typed"
done
# The echo of the last letter is there: so is everything sent before it.
sleep 0.3
cp "$WORK/sent" "$WORK/sent.typing"
[ "$(screen_of t:0 | sed -n '6p')" = "   Name:  $typed" ] || fail "the field row is \"$(screen_of t:0 | sed -n 6p)\""
for row in 2 3 4 5 7 8; do
    [ -z "$(screen_of t:0 | sed -n "${row}p")" ] || fail "row $row is not empty: \"$(screen_of t:0 | sed -n "${row}p")\""
done
[ "$(T display -p -t t:0 '#{cursor_y},#{cursor_x}')" = "5,$((10 + ${#typed}))" ] ||
    fail "the cursor is at $(T display -p -t t:0 '#{cursor_y},#{cursor_x}') (row,col from 0)"
# None of the bytes typed is among those the program wrote meanwhile.
[ -s "$WORK/sent.typing" ] || fail "nothing recorded from the program"
set_of_typed=""
for b in "${CONTROLS[@]}"; do set_of_typed+=$(printf '\\%03o' "0x$b"); done
if [ "$(tr -d -c "$set_of_typed" < "$WORK/sent.typing" | wc -c)" != 0 ]; then
    od -An -c "$WORK/sent.typing" >&2
    fail "a control byte typed reached the terminal"
fi
T send-keys -t t:0 Enter
expect_status "$PROGRAM" 0
wait_text "$PROGRAM" "line: $typed"
[ "$(screen_of "t:$PROGRAM" | grep -c "line: $typed\$")" = 1 ] || fail "the text printed is not \"$typed\" alone"
expect_restored "$PROGRAM"
expect_stderr "$PROGRAM" ""
echo "PASS: ${#CONTROLS[@]} control bytes between the characters on the $WHERE: \"$typed\" stored, none sent"
