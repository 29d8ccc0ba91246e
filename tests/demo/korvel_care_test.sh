#!/usr/bin/env bash
# korvel in a real terminal when the terminal changes under it: the window
# resized smaller and back, the program stopped and continued from an
# interactive shell, stopped and then killed, and a locale that is neither
# UTF-8 nor code page 437.
# Usage: korvel_care_test.sh KORVEL SCENARIO, where SCENARIO is resize,
# stop_continue, c_locale, lean_repair, lean_rep, lean_ech, or stop_reset or stop_kill with _c
# (the C locale) and _lean (the lean wire mode) after it, in that order.
. "$(dirname "$0")/../support/tmux_harness.sh"
. "$(dirname "$0")/korvel_screens.sh"
KORVEL=$1
SCENARIO=$2


start_demo() {
    run_in_window 0 80 24 "$@"
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
}

# An interactive shell in window 0, with the environment given, that runs
# the program as a job; every byte the pane receives goes to $WORK/bytes.
start_job() {
    T new-session -d -x 80 -y 24 -s t "env -i PATH=$PATH TERM=tmux-256color HOME=$WORK PS1='shell\$ ' $* bash --norc --noprofile -i"
    T set-option -t t -g status off >/dev/null 2>&1 || true
    wait_text 0 "shell\$"
    T pipe-pane -t t:0 -O "cat > $WORK/bytes"
    T send-keys -t t:0 "stty -g > $WORK/before.0" Enter
    T send-keys -t t:0 "bash -c 'echo \$\$ > $WORK/pid.0; exec \"\$0\"' $KORVEL 2> $WORK/stderr.0" Enter
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
}

# received_ends_with MARKER SUFFIX WHAT: the bytes the pane received before
# the first MARKER (a text the shell writes) end with SUFFIX.
received_ends_with() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until grep -aF -- "$1" "$WORK/bytes" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "\"$1\" never reached the pane"
        sleep 0.05
    done
    perl -0777 -e '
        my ($file, $marker, $suffix) = @ARGV;
        open my $f, "<", $file or die; my $d = <$f>;
        my $before = substr($d, 0, index($d, $marker));
        exit 0 if substr($before, -length $suffix) eq $suffix;
        (my $tail = substr($before, -40)) =~ s/([^ -~])/sprintf("\\x%02X", ord $1)/ge;
        print STDERR "the pane received, last before \"$marker\": $tail\n"; exit 1;' \
        "$WORK/bytes" "$1" "$2" || fail "$3"
}

# The screen with every character not in plain attributes (a colour, bold,
# reverse, the DEC line set) shown as #, from the attributes tmux reports;
# they carry on from one row to the next.
plain_of() {
    T capture-pane -p -e -t "$1" | perl -CSD -ne '
        BEGIN { $fg = $bg = $flags = $dec = 0; }
        chomp; my $out = "";
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                my @p = split /;/, ($1 eq "" ? "0" : $1), -1;
                while (@p) {
                    my $n = shift @p; $n = 0 if $n eq "";
                    if ($n == 0) { $fg = $bg = $flags = 0; }
                    elsif ($n == 38 || $n == 48) { $n == 38 ? $fg = 1 : $bg = 1; splice @p, 0, ($p[0] // 0) == 5 ? 2 : 4; }
                    elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = 1; }
                    elsif ($n == 39) { $fg = 0; }
                    elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = 1; }
                    elsif ($n == 49) { $bg = 0; }
                    elsif ($n >= 1 && $n <= 9) { $flags |= 1 << $n; }
                    elsif ($n >= 21 && $n <= 29) { $flags &= ~(1 << ($n == 22 ? 1 : $n - 20)); $flags &= ~4 if $n == 22; }
                }
            } elsif (s/^\e\[[0-9;]*[A-Za-z]//) {
            } elsif (s/^\x0e//) { $dec = 1;
            } elsif (s/^\x0f//) { $dec = 0;
            } else {
                s/^(.)//s; $out .= ($fg || $bg || $flags || $dec) ? "#" : $1;
            }
        }
        $out =~ s/\s+$//;
        print "$out\n";'
}

# expect_plain TEXT...: each text shows on the screen in plain attributes.
expect_plain() {
    local text
    plain_of t:0 > "$WORK/plain"
    for text in "$@"; do
        grep -F -- "$text" "$WORK/plain" >/dev/null || {
            cat "$WORK/plain" >&2
            fail "\"$text\" is not on the screen in plain attributes"
        }
    done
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
    { main_screen; show; } | dec_rows > "$WORK/expected"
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
lean_rep | lean_ech)
    # A terminal declared to repeat a character (REP) and to blank cells
    # (ECH): tmux shows every screen as without them, though its terminfo
    # entry declares neither; full rows wrap in its window of 80 columns.
    # tmux repeats only a character it took as ASCII (the DEC line set
    # included), not one that came as UTF-8: REP in the C locale, ECH alone
    # in UTF-8.
    if [ "$SCENARIO" = lean_rep ]; then
        env=(LANG=C LC_ALL=C UI_TERM_CAPS=rep,ech)
        sent='/\e\[\d+b/'
    else
        env=(LANG=C.UTF-8 UI_TERM_CAPS=ech)
        sent='/\e\[\d+X/ && !/\e\[\d*b/'
    fi
    shown() {
        if [ "$SCENARIO" = lean_rep ]; then
            dec_rows > "$WORK/expected"
            wait_same "$WORK/expected" "screen of window 0 is not $1" dec_screen_of t:0
        else
            wait_screen 0 "$1"
        fi
    }
    run_in_window 0 80 24 env "${env[@]}" UI_WIRE=lean "$KORVEL"
    wait_text 0 "Selection?"
    T pipe-pane -t t:0 -O "cat > $WORK/bytes"
    T send-keys -t t:0 1 Enter
    { main_screen; show; } | shown "the desktop"
    T send-keys -t t:0 Down
    main_highlight 1 | wait_reverse 0 "Down"
    T send-keys -t t:0 Up
    main_highlight 0 | wait_reverse 0 "Up"
    T send-keys -t t:0 Enter
    { main_screen; message_box 5 9 "Hey!" " This is a WinMessage() popup with a title. Press any key to close..."; show; } |
        shown "the first message box"
    T send-keys -t t:0 a
    { main_screen; message_box 5 9 "" " This is another WinMessage() box, but this time with no title."; show; } |
        shown "the second message box"
    T send-keys -t t:0 Escape
    { main_screen; show; } | shown "the main menu after the boxes"
    T send-keys -t t:0 s Enter
    { main_screen; sub_menu "ON " "ON " None; show; } | shown "the sub-menu"
    printf '%s\n' "9: Status Line  : ON              " "10: " | wait_reverse 0 "Status Line"
    T send-keys -t t:0 C-l
    { main_screen; sub_menu "ON " "ON " None; show; } | shown "the sub-menu repainted"
    T send-keys -t t:0 Escape
    { main_screen; show; } | shown "the main menu after the sub-menu"
    main_highlight 4 | wait_reverse 0 "Sub Menu still highlighted"
    T send-keys -t t:0 x Enter
    { main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        shown "the exit question"
    perl -0777 -ne "exit($sent ? 0 : 1)" "$WORK/bytes" || fail "not the sequences declared"
    T send-keys -t t:0 Enter
    expect_status 0 0
    expect_restored 0
    ;;
stop_reset* | stop_kill*)
    # Stopped (as the shell's job control stops a job) with a message box
    # open: the terminal is handed back in plain attributes and the ASCII
    # set, for the shell's own lines. Then fg, and the program's screen is
    # back whole; or kill, which sends TERM and CONT.
    reset=$'\e[m'
    env=(LANG=C.UTF-8)
    case $SCENARIO in *_c*) env=(LANG=C LC_ALL=C); reset=$'\e[m\e(B' ;; esac
    case $SCENARIO in *_lean) env+=(UI_WIRE=lean) ;; esac
    shown() {
        if [ "${env[0]}" = LANG=C ]; then
            dec_rows > "$WORK/expected"
            wait_same "$WORK/expected" "screen of window 0 is not $1" dec_screen_of t:0
        else
            wait_screen 0 "$1"
        fi
    }
    start_job "${env[@]}"
    { main_screen; show; } | shown "the desktop"
    T send-keys -t t:0 Enter
    first_box() { main_screen; message_box 5 9 "Hey!" " This is a WinMessage() popup with a title. Press any key to close..."; show; }
    first_box | shown "the first message box"
    kill -TSTP "$(program_pid 0)"
    wait_text 0 "Stopped"
    received_ends_with $'\r\n[1]+  Stopped' "$reset" "the stop did not leave the terminal reset"
    wait_text 0 "shell\$"
    expect_plain "[1]+  Stopped" "shell\$"
    if [ "${SCENARIO#stop_kill}" != "$SCENARIO" ]; then
        # The shell's kill sends TERM, then CONT. wait gives the status once
        # the job has ended (a loop of builtins, which lets the shell take
        # the job's end without reporting it yet).
        pid=$(program_pid 0)
        T send-keys -t t:0 "kill %1; while kill -0 $pid 2>/dev/null; do :; done; wait %1; echo \$? > $WORK/status.0.tmp; stty -g > $WORK/after.0; mv $WORK/status.0.tmp $WORK/status.0" Enter
        expect_status 0 143
        received_ends_with '[1]+  Terminated' "$reset" "the program ended by TERM did not reset the terminal"
        perl -0777 -ne 'exit(/kill %1.*\e\[2J.*Terminated/s ? 1 : 0)' "$WORK/bytes" ||
            fail "the program ended by TERM drew on the shell's terminal"
        wait_text 0 "Terminated"
        expect_plain "[1]+  Terminated" "shell\$"
        expect_restored 0
    else
        T send-keys -t t:0 fg Enter
        first_box | shown "the first message box repainted after fg"
        T send-keys -t t:0 a
        { main_screen; message_box 5 9 "" " This is another WinMessage() box, but this time with no title."; show; } |
            shown "the second message box after fg"
        T send-keys -t t:0 Escape
        T send-keys -t t:0 Down
        main_highlight 1 | wait_reverse 0 "Down after fg"
        { main_screen; show; } | shown "the main menu after fg"
        T send-keys -t t:0 x Enter Enter
        wait_text 0 "shell\$"
        T send-keys -t t:0 "echo \$? > $WORK/status.0.tmp; stty -g > $WORK/after.0; mv $WORK/status.0.tmp $WORK/status.0" Enter
        expect_status 0 0
        expect_restored 0
    fi
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
expect_stderr 0 ""
echo PASS
