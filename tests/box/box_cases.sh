#!/usr/bin/env bash
# korvel-box beside whiptail: every case of the table runs under both in
# tmux with the same keys, and must give the same answer bytes and the same
# exit status. Bad arguments must give whiptail's status, one line on
# standard error and nothing on the terminal.
# Usage: box_cases.sh SOURCE_DIR KORVEL_BOX
set -euo pipefail
SRC=$1
KBOX=$2
. "$SRC/tests/support/tmux_harness.sh"

whiptail --version 2>/dev/null | grep -F whiptail >/dev/null || { echo "whiptail cannot be run"; exit 77; }

mkdir -p "$WORK/files"
printf 'line one\nline two\ttabbed\n' > "$WORK/files/short.txt"
for i in $(seq 1 40); do echo "log line $i"; done > "$WORK/files/long.txt"
printf '0\n25\nXXX\n60\nSecond text\nXXX\n80\nXXX\n90\nThird\nXXX\n100\n' > "$WORK/files/gauge.in"
printf '10\n20\n' > "$WORK/files/gauge_short.in"  # ends before 100 %
MENU60=""
for i in $(seq 1 60); do MENU60+=" t$i 'Item $i'"; done

# name | keys (tmux key names, one at a time) | arguments (shell words)
CASES=$(cat <<TABLE
msgbox_ok|Enter|--title Note --msgbox 'Hello there' 0 0
msgbox_space|Space|--msgbox 'Hello there' 10 40
msgbox_escape|Escape|--msgbox 'Hello there' 0 0
yesno_yes|Enter|--yesno 'Continue?' 0 0
yesno_no|Tab Enter|--yesno 'Continue?' 0 0
yesno_right|Right Enter|--yesno 'Continue?' 0 0
yesno_escape|Escape|--yesno 'Continue?' 0 0
yesno_defaultno|Enter|--defaultno --yesno 'Continue?' 0 0
yesno_defaultno_yes|Left Enter|--defaultno --yes-button Accept --no-button Refuse --yesno 'Continue?' 8 50
yesno_letters|y n x Enter|--yesno 'Continue?' 0 0
infobox||--infobox 'Working...' 0 0
input_init|Enter|--inputbox 'Host name:' 0 0 router
input_edit|BSpace BSpace x Left Left y Home z End w Enter|--inputbox 'Host name:' 0 0 router
input_delete|Home DC Right DC Enter|--inputbox 'Host name:' 10 50 router
input_cancel|x Tab Tab Enter|--inputbox 'Host name:' 0 0 router
input_down_ok|x Down Enter|--inputbox 'Host name:' 0 0
input_escape|x Escape|--inputbox 'Host name:' 0 0 router
input_utf8|é ü BSpace ß Enter|--inputbox 'Name (UTF-8):' 0 0 Zürich
input_empty|Enter|--inputbox 'Host name:' 0 0
input_output_fd|a b Enter|--output-fd 3 --inputbox 'Host name:' 0 0 x
password|s e c r e t BSpace Enter|--passwordbox 'Password:' 0 0
password_tab_ok|p w Tab Enter|--passwordbox 'Password:' 0 0 init
password_cancel|p w Tab Tab Space|--passwordbox 'Password:' 0 0
textbox_ok|Down Down Enter|--title File --textbox $WORK/files/long.txt 12 60
textbox_escape|Escape|--textbox $WORK/files/short.txt 0 0
menu_first|Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_down_stops|Down Down Down Down Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_up_stops|Up Down Up Up Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_ok_button|Down Tab Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_cancel|Down Tab Tab Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_cancel_right|Tab Right Right Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_back_to_list|Tab Tab Up Up Down Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_shift_tab|BTab Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_escape|Down Escape|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_letters|b b b Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry bb Blueberry
menu_letter_wraps|End a Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry bb Blueberry
menu_letter_first|Down Down B Enter|--menu 'Choose:' 0 0 0 b1 One a Two b2 Three c Four
menu_home_end|End Up Home Down Enter|--menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_default_item|Down Enter|--default-item b --menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_default_unknown|Enter|--default-item zz --menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_noitem|Down Enter|--noitem --menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_notags|Down Down Enter|--notags --menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_nocancel|Tab Tab Enter|--nocancel --menu 'Choose:' 0 0 0 a Apple b Banana c Cherry
menu_labels|Tab Enter|--ok-button Go --cancel-button Back --menu 'Choose:' 0 0 0 a Apple b Banana
menu_output_fd1|Down Enter|--output-fd 1 --menu 'Choose:' 0 0 0 a Apple b Banana
menu_60_pages|NPage NPage Down Enter|--menu 'Sixty:' 0 0 0 $MENU60
menu_60_end|End PPage Enter|--menu 'Sixty:' 20 50 10 $MENU60
menu_60_letter|t t t Enter|--menu 'Sixty:' 0 0 0 $MENU60
menu_utf8|Down Enter|--title 'Sprache wählen' --menu 'Wählen Sie:' 0 0 0 'café' 'Kaffee' 'thé' 'Tee – grün'
check_defaults|Enter|--checklist 'Services:' 0 0 0 ssh 'Secure shell' ON 'web ui' 'Web' off 'x"y' 'Quote' yes
check_toggle|Space Down Space Down Down Space Enter|--checklist 'Services:' 0 0 0 ssh 'Secure shell' ON 'web ui' 'Web' off 'x"y' 'Quote' 1
check_none|Space Down Down Space Enter|--checklist 'Services:' 0 0 0 ssh 'Secure shell' ON 'web ui' 'Web' off 'x"y' 'Quote' 1
check_separate|Down Space Enter|--separate-output --checklist 'Services:' 0 0 0 ssh 'Secure shell' ON 'web ui' 'Web' off 'x"y' 'Quote' Yes
check_ok_space|Tab Space|--checklist 'Services:' 0 0 0 ssh 'Secure shell' on ntp 'Time' OFF
check_cancel|Space Tab Tab Enter|--checklist 'Services:' 0 0 0 ssh 'Secure shell' on ntp 'Time' OFF
check_escape|Space Escape|--checklist 'Services:' 0 0 0 ssh 'Secure shell' on ntp 'Time' OFF
check_letters|n Space Enter|--checklist 'Services:' 0 0 0 ssh 'Secure shell' off ntp 'Time' off
check_noitem|Down Space Enter|--noitem --checklist 'Services:' 0 0 0 ssh 'Secure shell' off ntp 'Time' off
check_utf8|Space Enter|--checklist 'Dienste:' 0 0 0 'größe' 'Größe' off 'ünter' 'Ü' on
check_default_item|Space Enter|--default-item ntp --checklist 'Services:' 0 0 0 ssh 'Secure shell' off ntp 'Time' off
radio_marked|Down Down Enter|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET ON est EST off
radio_space|Down Down Space Enter|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET ON est EST off
radio_space_moved|Down Down Space Up Enter|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET ON est EST off
radio_none|Down Enter|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET off est EST off
radio_two_on|Enter|--radiolist 'Zone:' 0 0 0 utc UTC on cet CET on est EST off
radio_cancel|Space Tab Tab Enter|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET ON
radio_escape|Escape|--radiolist 'Zone:' 0 0 0 utc UTC off cet CET ON
gauge||--title Install --gauge 'Installing...' 8 60 5 < $WORK/files/gauge.in
gauge_no_end||--gauge 'Counting' 6 40 0 < $WORK/files/gauge_short.in
accepted_options|Down Enter|--clear --topleft --fb --fullbuttons --menu 'Choose:' 0 0 0 a Apple b Banana
scrolltext_msgbox|Space Enter Down Tab Enter|--scrolltext --msgbox 'Hello there' 0 0
scrolltext_yesno|BTab Enter|--scrolltext --yesno 'Continue?' 0 0
scrolltext_input|Tab Tab Enter|--scrolltext --inputbox 'Host name:' 0 0 x
scrolltext_menu|Down Tab Down Enter|--scrolltext --menu 'Choose:' 0 0 0 a Apple b Banana
check_notags|Down Space Enter|--notags --checklist 'Services:' 0 0 0 ssh 'Secure shell' off ntp 'Time' off
small_box|Down Down Enter|--menu 'A text longer than the box is wide, wrapped' 9 30 0 a Apple b Banana c Cherry d Date
TABLE
)

# Bad arguments: whiptail's status, nothing drawn.
BAD=$(cat <<'TABLE'
bad_no_box|--title x
bad_missing_height|--msgbox hi
bad_missing_width|--msgbox hi 5
bad_height_word|--msgbox hi x 5
bad_width_word|--msgbox hi 5 1x
bad_negative|--msgbox hi -1 5
bad_unknown|--bogus --msgbox hi 0 0
bad_missing_arg|--msgbox hi 0 0 --title
bad_menu_odd|--menu t 0 0 0 a Apple b
bad_menu_empty|--menu t 0 0 0
bad_list_height|--menu t 0 0 x a b
bad_check_words|--checklist t 0 0 0 a b on c
bad_radio_words|--radiolist t 0 0 0 a b
bad_gauge_percent|--gauge t 6 40
bad_two_boxes|--yesno a 0 0 --msgbox b 0 0
bad_output_fd_word|--output-fd x --msgbox a 0 0
bad_output_fd_closed|--output-fd 99 --msgbox a 0 0
bad_file|--textbox /nonexistent/file 0 0
TABLE
)

# run_case WINDOW PROGRAM NAME KEYS ARGS: runs the program in a fresh 80 x 24
# window, its answer (standard error, or descriptor 3 for --output-fd 3) to
# $WORK/PROGRAM.NAME.answer, its status to .status. --output-fd 1 writes to
# the terminal: the answer is then what the terminal shows after the box.
n=0
run_case() {
    local label=$1 prog=$2 name=$3 keys=$4 args=$5 out=$WORK/$1.$3
    n=$((n + 1))
    {
        echo "cd '$WORK/files'"
        echo "clear"
        echo "stty -g > '$out.stty'"
        echo "$prog $args 2> '$out.answer' 3> '$out.fd3'"
        echo "stty -g >> '$out.stty'"
        echo "echo \$? > '$out.status.tmp'; echo; echo '@@end'; mv '$out.status.tmp' '$out.status'"
        echo "exec sleep 3600"
    } > "$WORK/run.$n.sh"
    T new-window -d -t "t:$n" "bash '$WORK/run.$n.sh'"
    if [ -n "$keys" ]; then
        # The box is drawn (its bottom right corner is there) before a key.
        wait_text "$n" "┘"
        local k
        for k in $keys; do T send-keys -t "t:$n" "$k"; done
    fi
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ -f "$out.status" ]; do
        [ $SECONDS -lt $deadline ] || fail "$label, case $name: did not end"
        sleep 0.05
    done
    case "$args" in
    *"--output-fd 3"*) mv "$out.fd3" "$out.answer" ;;
    *"--output-fd 1"*) wait_text "$n" "@@end"
        screen_of "t:$n" | sed -n '/@@end/q;p' | tr -d '\n' > "$out.answer" ;;
    esac
    T kill-window -t "t:$n"
}

T new-session -d -x 80 -y 24 -s t "sleep 3600"
T set-option -t t -g status off >/dev/null 2>&1 || true
failures=0
count=0
while IFS='|' read -r name keys args; do
    [ -n "$name" ] || continue
    run_case whiptail whiptail "$name" "$keys" "$args"
    run_case box "$KBOX" "$name" "$keys" "$args"
    w=$WORK/whiptail.$name k=$WORK/box.$name
    count=$((count + 1))
    ws=$(cat "$w.status") ks=$(cat "$k.status")
    if [ "$(sort -u "$k.stty" | wc -l)" != 1 ]; then
        echo "case $name: korvel-box left the terminal's settings changed" >&2
        failures=$((failures + 1))
    fi
    if [ "$ws" != "$ks" ] || ! cmp -s "$w.answer" "$k.answer"; then
        echo "case $name: whiptail status $ws answer [$(cat -A "$w.answer")]," \
            "korvel-box status $ks answer [$(cat -A "$k.answer")]" >&2
        failures=$((failures + 1))
    fi
done <<< "$CASES"

while IFS='|' read -r name args; do
    [ -n "$name" ] || continue
    count=$((count + 1))
    eval "set -- $args"
    ws=0; whiptail "$@" < /dev/null > "$WORK/w.out" 2> "$WORK/w.err" || ws=$?
    ks=0; "$KBOX" "$@" < /dev/null > "$WORK/k.out" 2> "$WORK/k.err" || ks=$?
    lines=$(wc -l < "$WORK/k.err")
    if [ "$ws" != "$ks" ] || [ "$lines" != 1 ] || [ -s "$WORK/k.out" ] || ! grep '^korvel-box: ' "$WORK/k.err" >/dev/null; then
        echo "bad arguments $name: whiptail status $ws, korvel-box status $ks," \
            "standard error [$(cat "$WORK/k.err")], $(wc -c < "$WORK/k.out") bytes on standard output" >&2
        failures=$((failures + 1))
    fi
done <<< "$BAD"

# A box larger than the screen: whiptail draws it off the screen, korvel-box
# fits it to the screen, where its text and its corner show.
count=$((count + 1))
n=$((n + 1))
printf '%q --msgbox %q 200 300 2> %q; echo $? > %q; exec sleep 3600\n' "$KBOX" "Fitted to the screen" \
    "$WORK/huge.answer" "$WORK/huge.status" > "$WORK/run.$n.sh"
T new-window -d -t "t:$n" "bash '$WORK/run.$n.sh'"
wait_text "$n" "Fitted to the screen"
wait_text "$n" "┘"
T send-keys -t "t:$n" Enter
deadline=$((SECONDS + WAIT_LIMIT))
until [ -f "$WORK/huge.status" ]; do
    [ $SECONDS -lt $deadline ] || fail "the fitted box did not end"
    sleep 0.05
done
[ "$(cat "$WORK/huge.status")" = 0 ] || { echo "the fitted box: status $(cat "$WORK/huge.status")" >&2; failures=$((failures + 1)); }

echo "$((count - failures)) passed, $failures failed"
[ "$failures" = 0 ]
