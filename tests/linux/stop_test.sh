#!/usr/bin/env bash
# KorvelLinuxStop gives the terminal back between two sessions with
# different settings: stdio's text comes after the UI's last bytes, in the
# cooked mode (each line at the left margin, typed text echoed), in the
# ASCII set after line drawing, the cursor shown; the terminal's settings
# at the end are those it had at the start.
# Usage: stop_test.sh STOP_PROBE
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/tmux_harness.sh"
PROBE=$1

run_in_window 0 80 24 "$PROBE"
wait_text 0 "one é"
T send-keys -t t:0 x
wait_text 0 "second line"
T send-keys -t t:0 o n e Enter
wait_text 0 "got one"
cat > "$WORK/want" <<'SCREEN'
one éafter one
second line
one
got one
SCREEN
screen_of t:0 | sed -n 1,4p > "$WORK/got"
diff "$WORK/want" "$WORK/got" >&2 || fail "the screen after the first session and stdio"
T send-keys -t t:0 Enter
# The second session is in ASCII with line drawing: é as e, ─ from DEC.
wait_same_dec() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    while ! dec_screen_of t:0 | grep -Fx -- "$1" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "no line \"$1\" (with line drawing shown)"
        sleep 0.05
    done
}
wait_same_dec "two e ───"
# In lean mode the cursor is hidden while the session waits for the key,
# and KorvelLinuxStop shows it again.
cursor_is() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ "$(T display -p -t t:0 '#{cursor_flag}')" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "$2"
        sleep 0.05
    done
}
cursor_is 0 "the lean session's cursor is not hidden while it waits"
T send-keys -t t:0 x
wait_text 0 "after two"
cursor_is 1 "the cursor is not shown after the lean session's stop"
T send-keys -t t:0 h e l l o Enter
expect_status 0 0
cat > "$WORK/want" <<'SCREEN'
two e ───
after two: qx
hello
got hello
SCREEN
dec_screen_of t:0 | sed -n 5,8p > "$WORK/got"
diff "$WORK/want" "$WORK/got" >&2 || fail "the screen after two sessions and stdio"
expect_restored 0
expect_stderr 0 ""
echo "PASS: stop and restart"
