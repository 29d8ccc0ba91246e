#!/usr/bin/env bash
# korvel over a serial line: a socat pty pair, korvel on one end (UI_COM1,
# chosen in the dialogue on its own terminal), picocom on the other end in
# a tmux pane as the remote terminal (through luit, which shows the code
# page 437 the program sends in the UTF-8 pane).
# Usage: korvel_serial_test.sh KORVEL
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1

main_highlight() { echo "${MAIN_ROW[$1]}:${MAIN_ITEMS[$1]}"; }

start_pty_pair
run_in_window 1 80 24 env UI_COM1="$WORK/com1" "$KORVEL"
wait_text 1 "Selection?"
T send-keys -t t:1 2 Enter
wait_text 1 "(Demo uses 9600 baud.)"
T send-keys -t t:1 1 Enter

{ main_screen; show; } | wait_screen 0 "the desktop with the main menu on the remote terminal"
main_highlight 0 | wait_reverse 0 "the first item"
T send-keys -t t:0 Down
main_highlight 1 | wait_reverse 0 "Down to item 2"
T send-keys -t t:0 Up
main_highlight 0 | wait_reverse 0 "Up to item 1"
T send-keys -t t:0 d
main_highlight 6 | wait_reverse 0 "hot letter d"

T send-keys -t t:0 s Enter
{ main_screen; sub_menu "ON " "ON " None; show; } | wait_screen 0 "the sub-menu"
T send-keys -t t:0 p Enter
{ main_screen; sub_menu "ON " "ON " None; pick_list; show; } | wait_screen 0 "the pick list"
T send-keys -t t:0 2 Enter
{ main_screen; sub_menu "ON " "ON " 2; show; } | wait_screen 0 "the sub-menu with 2 picked"
T send-keys -t t:0 Escape
{ main_screen; show; } | wait_screen 0 "the main menu after Escape"

T send-keys -t t:0 C-b
{ main_screen "B & W Mode"; show; } | wait_screen 0 "black and white"

T send-keys -t t:0 x Enter
{ main_screen "B & W Mode"; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
    wait_screen 0 "the exit question"
T send-keys -t t:0 Enter
expect_status 1 255
expect_restored 1
expect_stderr 1 ""
echo PASS
