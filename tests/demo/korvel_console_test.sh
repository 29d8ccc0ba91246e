#!/usr/bin/env bash
# korvel in a real terminal: a tmux pane of 80 x 24 with a UTF-8 locale,
# driven with keys as a person presses them, the screen and its highlight
# checked after each step, and the terminal put back at the end.
# Usage: korvel_console_test.sh KORVEL [walk|ctrl_c|quit]
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1
SCENARIO=${2:-walk}


run_in_window 0 80 24 "$KORVEL"
wait_text 0 "Selection?"
if [ "$SCENARIO" = quit ]; then
    T send-keys -t t:0 3 Enter
    expect_status 0 0
    expect_restored 0
    screen_of t:0 | grep '░' >/dev/null && fail "drew after quitting in the dialogue"
    echo PASS
    exit 0
fi
T send-keys -t t:0 1 Enter

{ main_screen; show; } | wait_screen 0 "the desktop with the main menu"
main_highlight 0 | wait_reverse 0 "the first item"
T capture-pane -p -e -t t:0 | sed -n 4p | grep -F $'\e[34m\e[47m░' >/dev/null || fail "pattern not blue on white"
T capture-pane -p -e -t t:0 | sed -n 24p | grep -F $'\e[1mColor Mode' >/dev/null || fail "mode text not bold"

if [ "$SCENARIO" = ctrl_c ]; then
    T send-keys -t t:0 C-c
    expect_status 0 130
    expect_restored 0
    echo PASS
    exit 0
fi

T send-keys -t t:0 Down
main_highlight 1 | wait_reverse 0 "Down to item 2"
T send-keys -t t:0 Down Down
main_highlight 4 | wait_reverse 0 "Down over the separator to Sub Menu"
T send-keys -t t:0 Up
main_highlight 2 | wait_reverse 0 "Up over the separator to item 3"
{ main_screen; show; } | wait_screen 0 "the main menu after moving"
for hot in x:8 d:6 S:4 1:0; do
    T send-keys -t t:0 "${hot%%:*}"
    main_highlight "${hot##*:}" | wait_reverse 0 "hot letter ${hot%%:*}"
done

T send-keys -t t:0 Escape
{ main_screen; show; } | wait_screen 0 "the main menu, which Escape does not close"

# Item 1: two message boxes, the second after any key but Escape.
message_boxes 0
main_highlight 0 | wait_reverse 0 "item 1 still highlighted"

# ^B: black and white, then colour again.
T send-keys -t t:0 C-b
{ main_screen "B & W Mode"; show; } | wait_screen 0 "black and white"
T capture-pane -p -e -t t:0 | grep -F $'\e[44m' >/dev/null && fail "colours shown in black and white"
T send-keys -t t:0 C-b
{ main_screen; show; } | wait_screen 0 "colour again"
T capture-pane -p -e -t t:0 | sed -n 4p | grep -F $'\e[34m\e[47m' >/dev/null || fail "colours not back"

# ^L repaints what something else wrote over the screen.
printf '\e[1;1HGARBAGE\e[12;40HMORE' > "$(pane_tty 0)"
wait_text 0 "GARBAGE"
T send-keys -t t:0 C-l
{ main_screen; show; } | wait_screen 0 "the repainted screen"

# The sub-menu, its pick list, and back.
T send-keys -t t:0 s Enter
{ main_screen; sub_menu "ON " "ON " None; show; } | wait_screen 0 "the sub-menu"
# Column 4 keeps the main menu's highlight beside the sub-menu.
printf '%s\n' "9: Status Line  : ON              " "10: " | wait_reverse 0 "Status Line"
T send-keys -t t:0 Up
printf '%s\n' "10: " "15: Display-Only Menus             " | wait_reverse 0 "Up wraps to the last item"
T send-keys -t t:0 Down p
printf '%s\n' "10: " "11: Pick List    : None            " | wait_reverse 0 "hot letter p"
T send-keys -t t:0 Enter
{ main_screen; sub_menu "ON " "ON " None; pick_list; show; } | wait_screen 0 "the pick list"
printf '%s\n' "10: " "11: Pick List    : None          " "12: None " | wait_reverse 0 "None highlighted in the pick list"
T send-keys -t t:0 3
printf '%s\n' "10: " "11: Pick List    : None          " "15:  3   " | wait_reverse 0 "hot letter 3"
T send-keys -t t:0 Enter
{ main_screen; sub_menu "ON " "ON " 3; show; } | wait_screen 0 "the sub-menu with 3 picked"
T send-keys -t t:0 Escape
{ main_screen; show; } | wait_screen 0 "the main menu after the sub-menu"
main_highlight 4 | wait_reverse 0 "Sub Menu still highlighted"

# Exit, answered Yes.
T send-keys -t t:0 x Enter
{ main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
    wait_screen 0 "the exit question"
printf '%s\n' "13: Yes " "14:  Exit                  " | wait_reverse 0 "Yes highlighted"
T send-keys -t t:0 Enter
expect_status 0 0
{ new_screen; show; } | wait_screen 0 "the screen cleared at exit"
expect_restored 0
expect_stderr 0 ""
echo PASS
