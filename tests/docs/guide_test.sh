#!/usr/bin/env bash
# The whole programs of docs/guide.md, as guide_code.py built them, run in a
# terminal: what the guide says of each is what the screen shows. The first
# program's menu has the size the guide gives (the longest line + 2 columns
# by count + 2 rows), its title fits in width - 5, a hot letter moves and
# Enter chooses, Escape does not close the main menu, RxString echoes where
# GoToXY put the cursor, and the desktop is in colour from the start; the
# restart program leaves the UI for cooked input and comes back; the timed
# wait's clock goes on until a key.
# Usage: guide_test.sh PROGRAM_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
DIR=$1

first_desktop() {
    new_screen
    put 1 2 "A first korvel program: a letter moves, Enter chooses"
    box 5 4 double "[ Menu ]" " Name...  " " Hello    " " Quit     "
}

# The first program.
run_in_window 0 80 24 "$DIR/a-first-program"
{ first_desktop; show; } | wait_screen 0 "the first program's desktop"
echo "5: Name...  " | wait_reverse 0 "the first line"
T capture-pane -p -e -t t:0 | grep -E $'\e\\[([0-9;]*;)?44(;[0-9;]*)?m' > /dev/null ||
    fail "the desktop is not blue: Colormode = 1 and background 4"
T send-keys -t t:0 Escape h
echo "6: Hello    " | wait_reverse 0 "h after Escape"
T send-keys -t t:0 Enter
{ first_desktop; box 20 14 single "[ Hello ]" " Hello, stranger!  "; show; } | wait_screen 0 "the message box"
T send-keys -t t:0 x n Enter
{ first_desktop; box 20 10 single "[ Your name ]" "$(rep ' ' 26)"; show; } | wait_screen 0 "the name box"
T send-keys -t t:0 A n n
{ first_desktop; box 20 10 single "[ Your name ]" " Ann$(rep ' ' 22)"; show; } | wait_screen 0 "the name typed"
T send-keys -t t:0 Enter h Enter
{ first_desktop; box 20 14 single "[ Hello ]" " Hello, Ann!  "; show; } | wait_screen 0 "the name said"
T send-keys -t t:0 Escape q Enter
wait_text 0 "Quit the program?"
T send-keys -t t:0 y Enter
expect_status 0 0
expect_restored 0
expect_stderr 0 ""

# Stop and restart: cooked input between two sessions.
run_in_window 1 80 24 "$DIR/starting-stopping-restarting"
new_screen
box 5 4 single "" " Outside... " " Quit       "
show > "$WORK/restart.menu"
wait_screen 1 "the restart program's menu" < "$WORK/restart.menu"
T send-keys -t t:1 Enter
wait_text 1 "Type a line and Enter:"
T send-keys -t t:1 -l hello
wait_text 1 "Type a line and Enter: hello"
T send-keys -t t:1 Enter
wait_text 1 "5 characters; Enter goes back to the menu."
T send-keys -t t:1 Enter
wait_screen 1 "the menu after the restart" < "$WORK/restart.menu"
T send-keys -t t:1 Down Enter
expect_status 1 0
wait_text 1 "Done."
expect_restored 1

# The timed wait: the time changes with no key, a key ends the program.
run_in_window 2 80 24 "$DIR/live-updates"
wait_text 2 "[ Time ]"
time_of() { screen_of t:2 | sed -n '12s/.*│ *\([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\) *│.*/\1/p'; }
deadline=$((SECONDS + WAIT_LIMIT))
until t1=$(time_of) && [ -n "$t1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the timed wait shows no time"
    sleep 0.05
done
until t2=$(time_of) && [ -n "$t2" ] && [ "$t2" != "$t1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the time stayed at $t1"
    sleep 0.05
done
T send-keys -t t:2 x
expect_status 2 0
expect_restored 2
echo "PASS: the guide's programs"
