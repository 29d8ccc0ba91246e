#!/usr/bin/env bash
# The first-boot script of ten steps run unchanged with whiptail and with
# korvel-box (WHIPTAIL=...), with the same keys: in tmux, or on a 9600-baud
# pty pair with picocom in tmux as the terminal. Both must give the answers
# the keys ask for, step by step.
# Usage: firstboot_test.sh SOURCE_DIR KORVEL_BOX tmux|serial
set -euo pipefail
SRC=$1
KBOX=$2
WHERE=$3
. "$SRC/tests/support/tmux_harness.sh"

whiptail --version 2>/dev/null | grep -F whiptail >/dev/null || { echo "whiptail cannot be run"; exit 77; }
if [ "$WHERE" = serial ]; then
    picocom --help 2>&1 | grep -F -- "--<b>aud" >/dev/null || { echo "picocom cannot be run"; exit 77; }
    socat -V 2>/dev/null | grep -F 'socat version' >/dev/null || { echo "socat cannot be run"; exit 77; }
fi

# step title | keys (tmux key names; lit:TEXT types TEXT)
STEPS='1/10|Enter
2/10|Down Down Enter
3/10|BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace lit:atelier-7 Enter
4/10|Down Down Space Enter
5/10|Down Space Down Space Enter
6/10|lit:s3cret! Enter
7/10|lit:s3cret! Enter
8/10|Enter
10/10|Enter'

cat > "$WORK/expected.log" <<'LOG'
1/10 status=0 answer=[]
2/10 status=0 answer=[fr_FR.UTF-8]
3/10 status=0 answer=[atelier-7]
4/10 status=0 answer=[Europe/Berlin]
5/10 status=0 answer=[ssh
ntp]
6/10 status=0 answer=[s3cret!]
7/10 status=0 answer=[s3cret!]
8/10 status=0 answer=[]
9/10 status=0 answer=[]
10/10 status=0 answer=[]
LOG

# run PROGRAM WINDOW: the script with WHIPTAIL=PROGRAM, driven by the keys.
run() {
    local prog=$1 w=$2 log=$WORK/$3.log
    if [ "$WHERE" = tmux ]; then
        printf 'WHIPTAIL=%q FIRSTBOOT_LOG=%q bash %q; exec sleep 3600\n' "$prog" "$log" "$SRC/tests/box/firstboot.sh" \
            > "$WORK/run.$w.sh"
        T new-window -d -t "t:$w" "bash '$WORK/run.$w.sh'"
    else
        # The line: a pty pair at 9600 baud; the script on one end (its
        # controlling terminal), picocom on the other, in tmux.
        socat pty,raw,echo=0,b9600,link="$WORK/com.$w" pty,raw,echo=0,b9600,link="$WORK/remote.$w" &
        BACKGROUND_PIDS="${BACKGROUND_PIDS:-} $!"
        local deadline=$((SECONDS + WAIT_LIMIT))
        until [ -e "$WORK/com.$w" ] && [ -e "$WORK/remote.$w" ]; do
            [ $SECONDS -lt $deadline ] || fail "socat made no pty pair"
            sleep 0.05
        done
        T new-window -d -t "t:$w" "picocom -q -b 9600 '$WORK/remote.$w'; exec sleep 3600"
        stty -F "$WORK/com.$w" rows 24 cols 80 9600
        TERM=screen WHIPTAIL=$prog FIRSTBOOT_LOG=$log setsid -c bash "$SRC/tests/box/firstboot.sh" \
            < "$WORK/com.$w" > "$WORK/com.$w" 2>&1 &
        BACKGROUND_PIDS="${BACKGROUND_PIDS:-} $!"
    fi
    local step keys k
    while IFS='|' read -r step keys; do
        wait_text "$w" "[$step]"
        for k in $keys; do
            case "$k" in
            lit:*) T send-keys -t "t:$w" -l "${k#lit:}" ;;
            *) T send-keys -t "t:$w" "$k" ;;
            esac
        done
    done <<< "$STEPS"
    local deadline=$((SECONDS + WAIT_LIMIT))
    until grep -F '10/10 ' "$log" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || { cat "$log" >&2 2>/dev/null || true; fail "$prog: the script did not end"; }
        sleep 0.05
    done
    diff "$WORK/expected.log" "$log" >&2 || fail "$prog ($WHERE): the script's answers differ from the keys'"
}

T new-session -d -x 80 -y 24 -s t "sleep 3600"
T set-option -t t -g status off >/dev/null 2>&1 || true
run whiptail 1 whiptail
run "$KBOX" 2 korvel-box
echo "whiptail and korvel-box gave the same ten answers ($WHERE)"
