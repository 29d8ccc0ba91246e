#!/usr/bin/env bash
# Waiting for a key on a line costs nothing: korvel on a line, idle on its
# desktop, makes no more than a couple of system calls in 10 s (strace),
# where it used to wake 50 times a second. The line is one end of a socat pty
# pair with picocom on the other, or a telnet connection; with an idle limit
# (limit), the wait is one poll that sleeps until the limit.
# Usage: line_idle_test.sh KORVEL [device|telnet|limit]
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
KORVEL=$1
SCENARIO=${2:-device}
IDLE=${IDLE:-10}

case $SCENARIO in
device)
    start_pty_pair
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 "$KORVEL" --line 1
    ;;
limit)
    start_pty_pair
    run_in_window 1 80 24 env UI_COM1="$WORK/com1" UI_COM1_CHARSET=utf8 UI_COM1_IDLE=3600 "$KORVEL" --line 1
    ;;
telnet)
    printf '#!/usr/bin/env bash\necho $$ > %q\nexec %q --line 1\n' "$WORK/session.pid" "$KORVEL" > "$WORK/session.sh"
    chmod +x "$WORK/session.sh"
    serve() {
        UI_COM1=telnet UI_COM1_CHARSET=utf8 socat TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr EXEC:"$WORK/session.sh" \
            2> "$WORK/socat.err" &
    }
    listen_on_free_port serve
    run_in_window 0 80 24 telnet 127.0.0.1 "$PORT"
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac
wait_text 0 "? for Help"
if [ "$SCENARIO" != telnet ]; then
    pid=$(program_pid 1)
else
    pid=$(cat "$WORK/session.pid" 2>/dev/null || true)
fi
[ -n "$pid" ] || fail "no korvel process"
# Let the desktop's output settle.
sleep 1
timeout -s INT "$IDLE" strace -f -e trace=poll,ppoll,select,pselect6,epoll_wait,read,write,nanosleep,clock_nanosleep \
    -o "$WORK/strace.out" -p "$pid" 2> "$WORK/strace.err" || true
grep -q 'Process [0-9]* attached' "$WORK/strace.err" || fail "strace did not attach: $(cat "$WORK/strace.err")"
calls=$(grep -cv -e '^[0-9]* *+++' -e '^[0-9]* *---' -e 'resumed>' "$WORK/strace.out" || true)
[ "$calls" -le 2 ] || { cat "$WORK/strace.out" | head -20 >&2; fail "$calls system calls in $IDLE s of waiting for a key"; }
echo "PASS: $SCENARIO ($calls system calls in $IDLE s)"
