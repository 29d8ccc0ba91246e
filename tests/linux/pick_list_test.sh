#!/usr/bin/env bash
# A pick list of 100 lines, taller than the screen, driven in a real
# terminal: Up and Down past the lines shown move them by one, a wrap round
# and Home and End show the line they reach, a hot letter brings
# its line into view (the earliest of the lines that share it), the '^' and
# 'v' marks tell what is out of view, and Enter ends the menu with the line,
# which the program prints after it gave the terminal back. Page Up and Page
# Down move by the lines shown, stopping at either end.
# Usage: pick_list_test.sh PICK_PROBE console|lean_line
#   console: the probe on the console of a tmux pane.
#   lean_line: the probe on a line in lean mode (a socat pty pair, picocom
#     in a pane at the remote end) and, beside it, on a console in pass
#     mode: the same keys to both, the same screens on both at every step.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1
SCENARIO=${2:-console}

SHOWN=21 # lines the window shows: rows 2 to 22 inside its frame
WORDS=(Alfa Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliett)
OWN=(Kilo Lima Mike November Oscar Papa Quebec Romeo Sierra Tango Uniform Victor Whiskey Xray Yankee Zulu)
text_of() {
    local word
    if [ "$1" -lt 84 ]; then word=${WORDS[$1 % 10]}; else word=${OWN[$1 - 84]}; fi
    printf ' %02d %-9s' "$1" "$word"
}

# The screen with the menu's lines from FIRST in view.
menu_screen() {
    local first=$1 lines=() i
    for ((i = first; i < first + SHOWN; i++)); do lines+=("$(text_of $i)"); done
    new_screen
    box 10 1 single "[ Pick ]" "${lines[@]}"
    [ "$first" -eq 0 ] || put 1 23 "^"
    [ $((first + SHOWN)) -ge 100 ] || put 23 23 "v"
    show
}

# Windows the keys go to, and that must show each screen.
WINDOWS=()
case $SCENARIO in
console)
    run_in_window 0 80 24 env UI_CHARSET=utf8 "$PROBE"
    WINDOWS=(0)
    ;;
lean_line)
    start_pty_pair "$WORK/sent.lean"
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 UI_WIRE=lean "$PROBE" --line
    # What the console's probe sends is recorded from its first byte on.
    run_in_window 2 80 24 bash -c 'until [ -e "$0" ]; do sleep 0.05; done; exec "$@"' "$WORK/go" \
        env UI_CHARSET=utf8 "$PROBE"
    T pipe-pane -t t:2 "cat > '$WORK/sent.pass'"
    touch "$WORK/go"
    WINDOWS=(0 2)
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac

# expect WINDOW WHAT FIRST HIGHLIGHT: the lines from FIRST in view there,
# HIGHLIGHT highlighted.
expect() {
    menu_screen "$3" | wait_screen "$1" "$2"
    echo "$((2 + $4 - $3)):$(text_of "$4")" | wait_reverse "$1" "$2"
}

# step WHAT FIRST HIGHLIGHT [KEY...]: the keys to every window, then the
# same screen on each.
step() {
    local what=$1 first=$2 h=$3 w
    shift 3
    for w in "${WINDOWS[@]}"; do
        [ $# -eq 0 ] || T send-keys -t "t:$w" "$@"
    done
    for w in "${WINDOWS[@]}"; do
        expect "$w" "$what" "$first" "$h"
    done
    # The lean line's screen is the console's, cell for cell and in reverse.
    if [ "${#WINDOWS[@]}" -gt 1 ]; then
        diff <(screen_of t:0) <(screen_of t:2) >&2 || fail "the lean line's screen is not the console's: $what"
        diff <(reverse_of t:0) <(reverse_of t:2) >&2 || fail "the lean line's highlight is not the console's: $what"
    fi
}

downs() { local i; for ((i = 0; i < $1; i++)); do printf '%s\n' Down; done; }
ups() { local i; for ((i = 0; i < $1; i++)); do printf '%s\n' Up; done; }

step "the first lines, v below" 0 0
# shellcheck disable=SC2046
step "Down to the last line shown" 0 20 $(downs 20)
step "Down past it: the lines move up by one, ^ above" 1 21 Down
# shellcheck disable=SC2046
step "Up to the first line shown" 1 1 $(ups 20)
step "Up past it: the lines move down by one, no ^" 0 0 Up
step "Up from the first line: round to the last, no v" 79 99 Up
step "Down from the last line: round to the first" 0 0 Down
step "hot letter q of a line out of view below" 70 90 q
step "hot letter C: the earliest of its lines, out of view above" 2 2 C
# Insert and Delete come as the console delivers them, keys the menus have
# no use for, on both.
step "Insert, Delete: no move" 2 2 IC DC
step "Down after them" 2 3 Down
# Page Down and Page Up move the highlight by the lines shown, and the lines
# with it: the highlight keeps its row.
step "Page Down: the next page" 23 24 NPage
step "Page Down again" 44 45 NPage
step "Page Up: the page before" 23 24 PPage
step "hot letter x of a line out of view below" 77 97 x
if [ "$SCENARIO" = lean_line ]; then
    # The line is in lean mode: the same screens took it fewer bytes than
    # the library's own, which a line in pass mode sends as the console does.
    lean=$(stat -c %s "$WORK/sent.lean") pass=$(stat -c %s "$WORK/sent.pass")
    [ "$lean" -lt "$pass" ] || fail "$lean bytes on the lean line, $pass on the console in pass mode"
fi
# Home and End go to the first and last line of a list taller than the
# screen, on the console as on the line.
step "Home: the first line" 0 0 Home
step "End: the last line" 79 99 End
step "Page Down on the last line: no wrap round" 79 99 NPage
step "Page Up: a page back" 58 78 PPage
step "Page Up to the first line and no further" 0 0 PPage PPage PPage PPage PPage
step "End again" 79 99 End
step "hot letter x, in view" 79 97 x

for w in "${WINDOWS[@]}"; do T send-keys -t "t:$w" Enter; done
picked=$(echo "picked 97:$(text_of 97)" | sed "s/ *$//")
case $SCENARIO in
console)
    { new_screen; put 2 0 "$picked"; show; } | wait_screen 0 "the line chosen, printed after the stop"
    expect_status 0 0
    expect_restored 0
    expect_stderr 0 ""
    ;;
lean_line)
    # The menu's window closed on the remote end; the program's own
    # terminal has the line chosen.
    { new_screen; show; } | wait_screen 0 "the remote screen after the stop"
    wait_text 1 "$picked"
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
    { new_screen; put 2 0 "$picked"; show; } | wait_screen 2 "the line chosen on the console"
    expect_status 2 0
    ;;
esac
echo "PASS: pick list of 100 lines ($SCENARIO)"
