#!/usr/bin/env bash
# The key probe with a pipe as its keyboard: no raw mode, dialogue answers
# and keys from one stream, and an ending input ends the program.
# Usage: probe_pipe_test.sh PROBE
set -uo pipefail
export LC_ALL=C.UTF-8
# The platform's own settings come from each test, never from the caller.
unset UI_CHARSET ESCDELAY UI_COM1 UI_COM2 UI_COM3 UI_COM4
PROBE=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ui-pipe.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dialogue=$'Key probe\n   1. Console\n   2. COM1\nSelection? '
clear=$'\e[m\e[2J\e[1;1H\e[1m\e[47m\e[34m\e[2J'

# Answer and keys in one write: nothing is lost between the two readers.
printf '1\n\e[A\eOPq' | "$PROBE" > "$WORK/out" 2> "$WORK/err"
status=$?
[ $status = 0 ] || fail "status $status"
[ ! -s "$WORK/err" ] || fail "standard error: $(cat "$WORK/err")"
# Compared in place: a pipe cut short by head would fail under pipefail.
cmp -s -n ${#dialogue} "$WORK/out" <(printf '%s' "$dialogue") || fail "dialogue text differs"
cmp -s -n ${#clear} -i ${#dialogue}:0 "$WORK/out" <(printf '%s' "$clear") ||
    fail "the screen does not start with the clear sequence"
grep -qF 'key 5B41 #1' "$WORK/out" || fail "Up not decoded"
grep -qF 'key 5B3B #2' "$WORK/out" || fail "F1 not decoded"
grep -qF '░' "$WORK/out" || fail "no UTF-8 light shade in a UTF-8 locale"

# A terminal set to code page 437 gets the library's bytes as they are.
printf '1\nq' | UI_CHARSET=cp437 "$PROBE" > "$WORK/out437"
grep -qF '░' "$WORK/out437" && fail "UTF-8 sent to a code page 437 terminal"
LC_ALL=C grep -q $'\xB0\xB0\xB0' "$WORK/out437" || fail "code page 437 shade not sent"

# Input ends while the program waits for a key.
printf '1\n' | "$PROBE" > /dev/null 2> "$WORK/err"
status=$?
[ $status = 1 ] || fail "status $status at the end of input"
[ "$(cat "$WORK/err")" = "key_probe: keyboard input ended" ] || fail "message: $(cat "$WORK/err")"

# Quitting in the dialogue writes nothing after the prompt.
printf '3\n' | "$PROBE" > "$WORK/out" 2> "$WORK/err"
status=$?
[ $status = 0 ] || fail "status $status after quitting"
cmp -s "$WORK/out" <(printf '%s' "$dialogue") || fail "output after quitting: $(cat -v "$WORK/out")"
echo "PASS"
