#!/usr/bin/env bash
# korvel whose desktop cannot be built: the screen buffer's allocation is
# refused, the program says so on the console, waits for a key as it does
# after every fatal message, and ends with its failure status, -1 (255), and
# the terminal put back.
# Usage: korvel_no_desktop_test.sh KORVEL REFUSE_MALLOC_LIBRARY
. "$(dirname "$0")/../support/tmux_harness.sh"
KORVEL=$1
REFUSE=$2

# The desktop screen: 80 x 25 cells of two bytes, the only request of that
# size. A sanitizer runtime linked into the program need not come first.
run_in_window 0 80 24 env LD_PRELOAD="$REFUSE" REFUSE_MALLOC_SIZE=4000 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$KORVEL" --console
wait_text 0 "Malloc Failed ... CreateScreen()"
T send-keys -t t:0 Enter
expect_status 0 255
expect_restored 0
expect_stderr 0 ""
screen_of t:0 | grep '░' >/dev/null && fail "drew a desktop"
echo PASS
