#!/usr/bin/env bash
# korvel in a real terminal when the terminal changes under it: the window
# resized smaller and back, the program stopped and continued from an
# interactive shell, and a locale that is neither UTF-8 nor code page 437.
# Usage: korvel_care_test.sh KORVEL resize|stop_continue|c_locale|lean_repair
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1
SCENARIO=$2


start_demo() {
    run_in_window 0 80 24 "$@"
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
}

case $SCENARIO in
resize)
    start_demo "$KORVEL"
    { main_screen; show; } | wait_screen 0 "the desktop"
    T resize-window -t t:0 -x 60 -y 20
    wait_text 0 "the terminal is 60x20; it needs at least 80x24"
    # Keys go on acting while the terminal is too small.
    T send-keys -t t:0 Down
    T resize-window -t t:0 -x 70 -y 30
    wait_text 0 "the terminal is 70x30; it needs at least 80x24"
    T resize-window -t t:0 -x 80 -y 24
    { main_screen; show; } | wait_screen 0 "the desktop repainted at 80x24"
    main_highlight 1 | wait_reverse 0 "the Down typed while too small"
    T resize-window -t t:0 -x 100 -y 30
    T send-keys -t t:0 Down
    main_highlight 2 | wait_reverse 0 "Down in a larger terminal"
    [ "$(screen_of t:0 | sed -n 1p)" = "┌$(rep ─ 78)┐" ] || fail "not repainted at 100x30"
    T resize-window -t t:0 -x 80 -y 24
    T send-keys -t t:0 x Enter Enter
    expect_status 0 0
    expect_restored 0
    ;;
stop_continue)
    # An interactive shell runs the program as a job; it is stopped from
    # outside and brought back with fg, which leaves the terminal in the
    # shell's modes.
    T new-session -d -x 80 -y 24 -s t "env -i PATH=$PATH TERM=tmux-256color LANG=C.UTF-8 HOME=$WORK PS1='shell\$ ' bash --norc --noprofile -i"
    T set-option -t t -g status off >/dev/null 2>&1 || true
    wait_text 0 "shell\$"
    T send-keys -t t:0 "stty -g > $WORK/before.0" Enter
    T send-keys -t t:0 "bash -c 'echo \$\$ > $WORK/pid.0; exec \"\$0\"' $KORVEL 2> $WORK/stderr.0" Enter
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
    { main_screen; show; } | wait_screen 0 "the desktop"
    pid=$(program_pid 0)
    kill -STOP "$pid"
    wait_text 0 "Stopped"
    T send-keys -t t:0 fg Enter
    { main_screen; show; } | wait_screen 0 "the desktop repainted after fg"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down after fg"
    T send-keys -t t:0 Enter
    { main_screen; choice_box 35 10 " Would you like the color on? " " Yes " " No "; show; } |
        wait_screen 0 "Enter after fg opens the Yes/No box"
    T send-keys -t t:0 Escape x Enter Enter
    wait_text 0 "shell\$"
    # fg gives the job's status.
    T send-keys -t t:0 "echo \$? > $WORK/status.0.tmp; stty -g > $WORK/after.0; mv $WORK/status.0.tmp $WORK/status.0" Enter
    expect_status 0 0
    expect_restored 0
    ;;
c_locale)
    # No UTF-8 and no code page 437: frames drawn with the DEC line set.
    start_demo env LANG=C LC_ALL=C "$KORVEL"
    { main_screen; show; } | sed 's/═/─/g; s/║/│/g; s/╔/┌/g; s/╗/┐/g; s/╚/└/g; s/╝/┘/g; s/░/▒/g; s/[[:space:]]*$//' \
        > "$WORK/expected"
    wait_same "$WORK/expected" "screen of window 0 is not the desktop in DEC line drawing" dec_screen_of t:0
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down"
    T send-keys -t t:0 x Enter Enter
    expect_status 0 0
    expect_restored 0
    ;;
lean_repair)
    # The lean wire mode sends only what changed, yet ^L still repairs a
    # screen that something else wrote over.
    start_demo env UI_WIRE=lean "$KORVEL"
    { main_screen; show; } | wait_screen 0 "the desktop"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down"
    printf '\e[1;1HGARBAGE\e[12;40HMORE' > "$(pane_tty 0)"
    wait_text 0 "GARBAGE"
    T send-keys -t t:0 C-l
    { main_screen; show; } | wait_screen 0 "the repainted screen"
    main_highlight 1 | wait_reverse 0 "the highlight kept"
    T send-keys -t t:0 x Enter Enter
    expect_status 0 0
    { new_screen; show; } | wait_screen 0 "the screen cleared at exit"
    expect_restored 0
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
expect_stderr 0 ""
echo PASS
