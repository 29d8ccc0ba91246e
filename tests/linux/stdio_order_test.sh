#!/usr/bin/env bash
# Text a program prints with stdio around a session lands where it was
# printed: what was still in stdout's buffer at KorvelLinuxStart (no
# newline) is on the screen before the UI and stays above it, and what was
# left in the buffer while the UI ran comes after the UI's last bytes and
# before a write the program makes to the descriptor after KorvelLinuxStop.
# Usage: stdio_order_test.sh PICK_PROBE terminal|pipe
#   terminal: standard output is the terminal (stdio buffers by line).
#   pipe: standard output is a pipe to cat (stdio buffers it all), the UI
#     goes through it too.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=${2:-terminal}

case $SCENARIO in
terminal) run_in_window 0 80 24 env UI_CHARSET=utf8 "$PROBE" --stdio ;;
pipe)
    run_in_window 0 80 24 env UI_CHARSET=utf8 bash -c '"$0" --stdio | cat; exit "${PIPESTATUS[0]}"' "$PROBE"
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

# The menu on rows 2 to 24, the text printed before it above.
wait_text 0 "└────────────v┘"
echo "2: 00 Alfa     " | wait_reverse 0 "the first line"
screen_of t:0 | sed -n 1,3p > "$WORK/top"
printf '%s\n' "before the UI;" "          ┌─[ Pick ]────┐" "          │ 00 Alfa     │" | diff - "$WORK/top" >&2 ||
    fail "the text printed before the start is not above the UI"

T send-keys -t t:0 Down Enter
expect_status 0 0
{
    new_screen
    put 0 0 "before the UI;"
    put 2 0 "while the UI ran; given back"
    put 3 0 "picked 1: 01 Bravo"
    show
} | wait_screen 0 "stdio's text around the session, in the order printed"
expect_restored 0
expect_stderr 0 ""
echo "PASS: stdio around start and stop ($SCENARIO)"
