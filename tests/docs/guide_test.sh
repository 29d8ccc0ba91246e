#!/usr/bin/env bash
# The whole programs of docs/guide.md, as guide_code.py built them, run in a
# terminal: what the guide says of each is what the screen shows. The first
# program's menu has the size the guide gives (the longest line + 2 columns
# by count + 2 rows), its title fits in width - 5, a hot letter moves and
# Enter chooses, Escape does not close the main menu, RxString echoes where
# GoToXY put the cursor, and the desktop is in colour from the start, the
# hot letters bright; the restart program leaves the UI for cooked input and
# comes back; the timed wait's clock goes on until a key.
#
# The fragments, as guide_code.py compiled them, linked with guide_driver.c,
# which calls one of their functions at a time: the file menu has the size
# and the keys the guide gives, the display function writes beside its
# lines, a display-only menu takes its own help, the dishes written in UTF-8
# show as such, AskLine echoes in its box, the status line and the idle
# clock show on row 23; the check list and the radio list mark their lines,
# the gauge's loop runs through, the log viewer shows lines as they come.
# Usage: guide_test.sh PROGRAM_DIR CC INCLUDE_DIR LIBRARY... [-- LINK_FLAG...]
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
. "$here/../support/example_screens.sh"
DIR=$1
CC=$2
INCLUDE=$3
shift 3
LIBS=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do LIBS+=("$1"); shift; done
[ $# -gt 0 ] && shift
DRIVER=$WORK/driver
"$CC" -std=c11 -pedantic-errors -Wall -Wextra -Werror -I "$INCLUDE" -o "$DRIVER" "$here/guide_driver.c" \
    "$DIR"/*.fragment.o "${LIBS[@]}" -lstdc++ -lm "$@" || fail "the fragments do not link with guide_driver.c"

# ticks GET WHAT: GET prints a time, and within the wait limit it shows one
# and then another; WHAT is the failure when it shows none.
ticks() {
    local deadline=$((SECONDS + WAIT_LIMIT)) first second
    until first=$($1) && [ -n "$first" ]; do
        [ $SECONDS -lt $deadline ] || fail "$2"
        sleep 0.05
    done
    until second=$($1) && [ -n "$second" ] && [ "$second" != "$first" ]; do
        [ $SECONDS -lt $deadline ] || fail "the time stayed at $first"
        sleep 0.05
    done
}

first_desktop() {
    new_screen
    put 1 2 "A first korvel program: a letter moves, Enter chooses"
    box 5 4 double "[ Menu ]" " Name...  " " Hello    " " Quit     "
}

# The first program.
run_in_window 0 80 24 "$DIR/a-first-program"
{ first_desktop; show; } | wait_screen 0 "the first program's desktop"
echo "5: Name...  " | wait_reverse 0 "the first line"
# In colour from the start: the white desktop, the menu white on blue with
# its hot letters bright white.
{ new_map 7; shadowed 5 4 12 5 4; paint 6 5 10 1 r; show; } | wait_backgrounds 0 "the first program's colours"
printf '%s\n' 5:7:N:r 6:7:H:7 7:7:Q:7 | wait_bold 0 "the first program's hot letters"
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
ticks time_of "the timed wait shows no time"
T send-keys -t t:2 x
expect_status 2 0
expect_restored 2

# The fragments. Each part's screen is the desktop (blank) with its boxes.
# part WINDOW NAME: the driver running NAME in window WINDOW.
part() { run_in_window "$1" 80 24 "$DRIVER" "$2"; }
# returned WINDOW TEXT: the driver ended well, saying TEXT.
returned() {
    expect_status "$1" 0
    wait_text "$1" "$2"
    expect_restored "$1"
}
file_menu() {
    box 10 3 single "[ File ]" " Open...   " " Save      " "$(rep ─ 11)" " Close     "
}

part 3 file
{ new_screen; file_menu; show; } | wait_screen 3 "the file menu: columns 10 to 22 and the shadow, rows 3 to 8 and the shadow"
echo "4: Open...   " | wait_reverse 3 "the file menu's first line"
T send-keys -t t:3 Down Down
echo "7: Close     " | wait_reverse 3 "Down over the separator"
T send-keys -t t:3 s
echo "5: Save      " | wait_reverse 3 "the hot letter s"
T send-keys -t t:3 c Enter
returned 3 "file returned 3 []"

part 4 options
{ new_screen; box 10 3 single "[ Options ]" " Sound   on    " " Speed   fast  "; show; } |
    wait_screen 4 "the display function's values"
echo "4: Sound   on    " | wait_reverse 4 "the value on the highlighted line"
T send-keys -t t:4 '?'
wait_text 4 "Sound and speed of the game"
T send-keys -t t:4 x Escape
returned 4 "options returned 27 []"

part 5 info
{ new_screen; box 20 8 single "[ About ]" " korvel 0.2         " " 80 x 24 or larger  "; show; } |
    wait_screen 5 "the display-only menu"
T send-keys -t t:5 '?'
{ new_screen; box 20 8 single "[ About ]" " korvel 0.2         " " 80 x 24 or larger  "
  box 20 14 single "[ Info ]" " Any key closes this box  "; show; } | wait_screen 5 "its own help"
T send-keys -t t:5 x
{ new_screen; box 20 8 single "[ About ]" " korvel 0.2         " " 80 x 24 or larger  "; show; } |
    wait_screen 5 "the display-only menu after its help"
T send-keys -t t:5 Enter
returned 5 "info returned 0 []"

part 6 dish
{ new_screen; box 10 4 single "[ Menu ]" " Café crème  " " Smörgåsbord " " Quit        "; show; } |
    wait_screen 6 "the dishes written in UTF-8"
T send-keys -t t:6 s Enter
returned 6 "dish returned 1 []"

part 7 line
{ new_screen; box 20 10 single "[ Name ]" "$(rep ' ' 34)"; show; } | wait_screen 7 "AskLine's box"
T send-keys -t t:7 B o b
{ new_screen; box 20 10 single "[ Name ]" " Bob$(rep ' ' 30)"; show; } | wait_screen 7 "the echo in the box"
T send-keys -t t:7 Enter
returned 7 "line returned 1 [Bob]"

part 8 delete
wait_text 8 "Delete the file?"
T send-keys -t t:8 y Enter
returned 8 "delete returned -2 []"

part 9 status
{ new_screen; file_menu; put 23 0 "  Ready"; show; } | wait_screen 9 "the status line under the file menu"
T send-keys -t t:9 Escape
returned 9 "status returned 27 []"

part 10 clock
clock_of() { screen_of t:10 | sed -n '24s/^ \{70\}\([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\)$/\1/p'; }
ticks clock_of "no clock at column 70 of row 23"
T send-keys -t t:10 Down
echo "5: Save      " | wait_reverse 10 "Down under the clock"
T send-keys -t t:10 Escape
returned 10 "clock returned 27 []"
# The lists, the gauge and the text viewer.
part 11 services
wait_text 11 "┌─[ Services ]──────────────┐"
wait_text 11 "│>[X] sshd     Secure shell │"
wait_text 11 "│ [ ] telnetd  Remote login │"
T send-keys -t t:11 Down Space
wait_text 11 "│>[X] telnetd  Remote login │"
T send-keys -t t:11 Enter
returned 11 "services returned 4 []"

part 12 speed
wait_text 12 "│>(*) 9600 baud  │"
T send-keys -t t:12 Down Space
wait_text 12 "│>(*) 19200 baud │"
wait_text 12 "│ ( ) 9600 baud  │"
T send-keys -t t:12 Escape
returned 12 "speed returned -2 []"

part 13 image
returned 13 "image returned 0 []"

part 14 log
wait_text 14 "│ The log, a line a second:"
wait_text 14 "│ line 2"
T send-keys -t t:14 Enter
returned 14 "log returned 0 []"
echo "PASS: the guide's programs and fragments"
