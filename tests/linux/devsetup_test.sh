#!/usr/bin/env bash
# The device set-up example in a real terminal (a UTF-8 tmux pane), on the
# console or served over telnet to a stock client, in pass or lean wire
# mode: the form with its checks and Shift-Tab, the check list, the radio
# list, the input box (a character typed in UTF-8 among them), the firmware
# gauge and the log viewer following a log that grows while it is open;
# each setting shows in the status line.
# Usage: devsetup_test.sh DEVSETUP console_pass|console_lean|telnet_pass|telnet_lean
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
DEVSETUP=$1
SCENARIO=$2
WIRE=${SCENARIO#*_}
LOG=$WORK/device.log
: > "$LOG"

case $SCENARIO in
console_*)
    run_in_window 0 80 24 env UI_WIRE="$WIRE" UI_CHARSET=utf8 "$DEVSETUP" "$LOG"
    ;;
telnet_*)
    cat > "$WORK/session.sh" <<EOF
#!/usr/bin/env bash
UI_COM1=telnet UI_COM1_CHARSET=utf8 UI_COM1_WIRE=$WIRE "$DEVSETUP" --line 1 "$LOG" 2> "$WORK/session.err"
echo \$? > "$WORK/session.tmp" && mv "$WORK/session.tmp" "$WORK/session.status"
EOF
    chmod +x "$WORK/session.sh"
    start_server() {
        socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh" 2> "$WORK/server.err" &
    }
    listen_on_free_port start_server
    run_in_window 0 80 24 telnet 127.0.0.1 "$PORT"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac

K() { T send-keys -t t:0 "$@"; }
status_line() { screen_of t:0 | sed -n 24p; }
wait_status() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until status_line | grep -F -- "$1" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the status line does not show \"$1\": $(status_line)"
        sleep 0.05
    done
}
# gone TEXT: until TEXT is nowhere on the screen.
gone() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    while screen_of t:0 | grep -F -- "$1" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "\"$1\" stays on the screen"
        sleep 0.05
    done
}

wait_text 0 "╔═[ Device set-up ]══╗"
wait_status " lab-bench-3  router:23 (telnet)  9600 baud  3 services  firmware 2.0.4"

# The form: a refused address keeps the focus, a short password too; Shift-Tab
# goes back; Enter on the last field accepts.
K n Enter
wait_text 0 "┌─[ Network ]────────────────────┐"
wait_text 0 "│ Host     router                │"
wait_text 0 "│ Address  192.168.1.1           │"
wait_text 0 "│ Port     23                    │"
wait_text 0 "│ Protocol <telnet >             │"
wait_text 0 "│          OK    Cancel          │"
K Tab BSpace BSpace BSpace Tab
wait_text 0 "│ Enter it as 192.168.1.10       │"
K 7 . 2 0 Tab
gone "Enter it as"
K BSpace BSpace 2 3 2 3 Tab a b c Tab
wait_text 0 "│ At least 6 characters, or none │"
wait_text 0 "│ Password ***                   │"
K d e f Tab Space
wait_text 0 "│ Protocol <ssh    >             │"
K BTab BTab
wait_text 0 "│ Port     2323                  │"
K Tab Tab Enter
gone "[ Network ]"
wait_status "router:2323 (ssh)"

K s Enter
wait_text 0 "┌─[ Services ]──────┐"
wait_text 0 "│>[X] SSH server    │"
K Down Space
wait_text 0 "│>[X] Telnet server │"
K Enter
gone "[ Services ]"
wait_status "4 services"

K b Enter
wait_text 0 "│>(*) 9600   │"
K Down Space Enter
gone "[ Baud ]"
wait_status "19200 baud"

K d Enter
wait_text 0 "│ The name this device shows:    │"
wait_text 0 "│ lab-bench-3                    │"
K BSpace 9 Left Left x
wait_text 0 "│ lab-benchx-9                   │"
K Escape
gone "[ Device ]"
K d Enter
wait_text 0 "│ lab-bench-3                    │"
K BSpace 9 é Enter
wait_status " lab-bench-9é  router:2323 (ssh)"

K f Enter
wait_text 0 "Install firmware 2.1.0 now?"
K Enter
wait_text 0 "┌─[ Firmware ]"
wait_text 0 "Firmware 2.1.0 installed"
K Enter
wait_status "firmware 2.1.0"

# The log viewer follows the log while it is open.
echo "kernel: eth0 link up" >> "$LOG"
K v Enter
wait_text 0 "┌─[ Log ]"
wait_text 0 "│ network: router at 192.168.7.20 port 2323, ssh"
wait_text 0 "│ device: named lab-bench-9é"
wait_text 0 "│ kernel: eth0 link up"
for i in $(seq 1 29); do echo "dhcp: lease $i renewed" >> "$LOG"; done
echo "dhcp: lease 30 renewed, café" >> "$LOG"
wait_text 0 "│ dhcp: lease 30 renewed, café"
screen_of t:0 | sed -n 20p | grep -F "│ dhcp: lease 30 renewed, café" >/dev/null ||
    fail "the last line of the log is not on the viewer's last row"
screen_of t:0 | sed -n 21p | grep -F " 100% ─┘" >/dev/null || fail "the viewer does not show its end"
K Escape
gone "[ Log ]"

K q Enter
wait_text 0 "Leave the set-up?"
K y Enter
case $SCENARIO in
console_*)
    expect_status 0 0
    expect_restored 0
    expect_stderr 0 ""
    ;;
telnet_*)
    deadline=$((SECONDS + WAIT_LIMIT))
    until [ -f "$WORK/session.status" ]; do
        [ $SECONDS -lt $deadline ] || fail "the session did not end"
        sleep 0.05
    done
    [ "$(cat "$WORK/session.status")" = 0 ] || fail "session status $(cat "$WORK/session.status"), expected 0"
    [ ! -s "$WORK/session.err" ] || fail "standard error: $(cat "$WORK/session.err")"
    ;;
esac
echo "PASS: devsetup, $SCENARIO"
