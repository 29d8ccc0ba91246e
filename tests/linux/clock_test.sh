#!/usr/bin/env bash
# The clock example in a real terminal: in colour from the start, its status
# line's clock changes while the menu waits for a key, and keys still move
# the highlight between the clock's ticks; in pass or lean wire mode.
# Usage: clock_test.sh CLOCK pass|lean
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
. "$here/../support/example_screens.sh"
CLOCK=$1
WIRE=$2

clock_of() { screen_of t:0 | sed -n '24s/.* \([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\)$/\1/p'; }
# wait_tick OLD: until the clock shows another time than OLD; prints it.
wait_tick() {
    local deadline=$((SECONDS + WAIT_LIMIT)) now
    while now=$(clock_of); [ -z "$now" ] || [ "$now" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the clock stayed at \"$1\""
        sleep 0.05
    done
    echo "$now"
}

run_in_window 0 80 24 env UI_WIRE="$WIRE" UI_CHARSET=utf8 "$CLOCK"
wait_text 0 "[ Clock ]"
echo "6: Alpha     " | wait_reverse 0 "the first line"
# tmux reports no colour for cells the lean mode blanks with an erase, only
# for those sent as text, as the pass mode sends every cell.
colours() { if [ "$WIRE" = lean ]; then cat > /dev/null; else wait_backgrounds "$@"; fi; }
{ clock_colours 0; show; } | colours 0 "the clock example's colours"
# The hot letters are text, with their attributes in either mode.
clock_hot_letters | wait_bold 0 "the clock example's hot letters"
t1=$(wait_tick "")
t2=$(wait_tick "$t1")
T send-keys -t t:0 Down
echo "7: Bravo     " | wait_reverse 0 "Down"
{ clock_colours 1; show; } | colours 0 "the colours after Down"
t3=$(wait_tick "$t2")
T send-keys -t t:0 c
echo "8: Charlie   " | wait_reverse 0 "hot letter c"
wait_tick "$t3" > /dev/null
screen_of t:0 | sed -n 24p | grep -F " Nothing picked" >/dev/null || fail "the status line is not the example's"
T send-keys -t t:0 Enter
wait_text 0 " Picked a line"
T send-keys -t t:0 q Enter
expect_status 0 0
screen_of t:0 > "$WORK/end"
printf 'Clock stopped.\nBye.\n' | cmp -s - <(grep -v '^$' "$WORK/end") ||
    { cat "$WORK/end" >&2; fail "after Stop, printf's lines are not alone on a cleared screen at the left margin"; }
{ new_map .; show; } | wait_backgrounds 0 "the terminal's own colours after Stop"
expect_restored 0
expect_stderr 0 ""
echo "PASS: clock in $WIRE mode"
