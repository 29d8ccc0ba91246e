#!/usr/bin/env bash
# Typing into a field while an idle hook draws a counter elsewhere every
# 100 ms: each key is echoed in the field, in the field's colours, and
# Backspace rubs out there, however many times the hook ran between keys;
# on the console in pass or lean wire mode, and on a lean line (a socat pty
# pair, picocom in a pane at the remote end).
# Usage: idle_echo_test.sh ECHO_PROBE pass|lean|lean_line
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
WIRE=$2

ticks_of() { screen_of t:0 | sed -n '1s/.*tick \([0-9]*\)$/\1/p'; }
# wait_ticks N: until the hook has run N more times.
wait_ticks() {
    local from deadline=$((SECONDS + WAIT_LIMIT)) now
    from=$(ticks_of)
    while now=$(ticks_of); [ -z "$now" ] || [ "$now" -lt $((${from:-0} + $1)) ]; do
        [ $SECONDS -lt $deadline ] || fail "the counter stayed at \"$now\""
        sleep 0.05
    done
}
field() { screen_of t:0 | sed -n '6p'; }

case $WIRE in
pass | lean)
    run_in_window 0 80 24 env UI_WIRE="$WIRE" UI_CHARSET=utf8 "$PROBE"
    PROGRAM=0
    ;;
lean_line)
    start_pty_pair
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 UI_WIRE=lean "$PROBE" --line
    PROGRAM=1
    ;;
*) fail "unknown wire mode $WIRE" ;;
esac
wait_text 0 "Name:"
wait_ticks 2
typed=""
for key in h e l l o BSpace p; do
    T send-keys -t t:0 "$key"
    if [ "$key" = BSpace ]; then typed=${typed%?}; else typed+=$key; fi
    wait_text 0 "   Name:  $typed"
    wait_ticks 2
done
[ "$(field)" = "   Name:  $typed" ] || fail "the field row is \"$(field)\""
[ "$(screen_of t:0 | sed -n '1p' | sed 's/tick [0-9]*$//' | tr -d ' ')" = "" ] ||
    fail "something besides the counter on the top row: \"$(screen_of t:0 | sed -n 1p)\""
# The cursor waits after the last character typed.
[ "$(T display -p -t t:0 '#{cursor_y},#{cursor_x}')" = "5,$((10 + ${#typed}))" ] ||
    fail "the cursor is at $(T display -p -t t:0 '#{cursor_y},#{cursor_x}') (row,col from 0)"
# The echo is in the field's look (0x1E: bold, cyan on red), one run with
# the field's blanks after it; tmux reports no colour for cells the lean
# mode blanks with an erase, so only the pass mode is looked at.
if [ "$WIRE" = pass ]; then
    T capture-pane -e -p -t t:0 | sed -n '6p' > "$WORK/row6"
    grep -F -- $'\e[1m\e[36m'"$typed$(rep ' ' $((20 - ${#typed})))"$'\e[' "$WORK/row6" > /dev/null ||
        { cat -v "$WORK/row6" >&2; fail "the typed text is not in the field's look"; }
fi
T send-keys -t t:0 Enter
expect_status "$PROGRAM" 0
wait_text "$PROGRAM" "line: $typed"
expect_restored "$PROGRAM"
expect_stderr "$PROGRAM" ""
echo "PASS: typing with an idle hook in $WIRE mode: \"$typed\""
