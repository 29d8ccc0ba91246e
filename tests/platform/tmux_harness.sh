# Sourced by the end-to-end tests: a private tmux server (its own socket),
# programs run in panes of a given size, and waits that poll the screen
# with a time limit instead of sleeping.
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset TMUX

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ui-e2e.XXXXXX")
SOCK="ui-e2e-$(basename "$WORK")"
WAIT_LIMIT=${WAIT_LIMIT:-15}

T() { tmux -L "$SOCK" -f /dev/null "$@"; }

cleanup() {
    local pid
    for pid in ${BACKGROUND_PIDS:-}; do
        kill "$pid" 2>/dev/null || true
    done
    T kill-server 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

screen_of() { T capture-pane -p -t "$1" | sed 's/[[:space:]]*$//'; }

fail() {
    echo "FAIL: $*" >&2
    local w
    for w in $(T list-windows -F '#{window_index}' 2>/dev/null); do
        echo "--- screen of window $w:" >&2
        screen_of "t:$w" >&2 || true
    done
    [ -s "$WORK/stderr" ] && { echo "--- stderr:" >&2; cat "$WORK/stderr" >&2; }
    exit 1
}

# run_in_window INDEX COLS ROWS COMMAND...: runs the command in a fresh
# window; the terminal settings before and after go to $WORK/before.N and
# $WORK/after.N, the exit status to $WORK/status.N, standard error to
# $WORK/stderr.N.
run_in_window() {
    local n=$1 cols=$2 rows=$3
    shift 3
    {
        echo "stty -g > '$WORK/before.$n'"
        printf '%q ' "$@"
        echo "2> '$WORK/stderr.$n'"
        echo "echo \$? > '$WORK/status.$n.tmp'"
        echo "stty -g > '$WORK/after.$n'"
        echo "mv '$WORK/status.$n.tmp' '$WORK/status.$n'"
        echo "exec sleep 3600"
    } > "$WORK/run.$n.sh"
    if [ "$n" = 0 ]; then
        T new-session -d -x "$cols" -y "$rows" -s t "bash '$WORK/run.$n.sh'"
    else
        T new-window -d -t "t:$n" "bash '$WORK/run.$n.sh'"
    fi
    T set-option -t t -g status off >/dev/null 2>&1 || true
}

# The program the pane's shell started.
program_pid() {
    local shell
    shell=$(T display -p -t "t:$1" '#{pane_pid}')
    ps -o pid= --ppid "$shell" | head -1 | tr -d ' '
}

pane_tty() { T display -p -t "t:$1" '#{pane_tty}'; }

# wait_text WINDOW TEXT: until TEXT appears somewhere on the screen.
wait_text() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    while ! screen_of "t:$1" | grep -qF -- "$2"; do
        [ $SECONDS -lt $deadline ] || fail "\"$2\" did not appear in window $1"
        sleep 0.05
    done
}

# wait_screen WINDOW WHAT < expected rows: until the screen is exactly the
# rows given (trailing blanks aside).
wait_screen() {
    local w=$1 what=$2 deadline=$((SECONDS + WAIT_LIMIT))
    sed 's/[[:space:]]*$//' > "$WORK/expected"
    while true; do
        screen_of "t:$w" > "$WORK/actual"
        cmp -s "$WORK/expected" "$WORK/actual" && return 0
        if [ $SECONDS -ge $deadline ]; then
            echo "--- expected / actual screen ($what):" >&2
            diff "$WORK/expected" "$WORK/actual" >&2 || true
            fail "screen of window $w is not $what"
        fi
        sleep 0.05
    done
}

# wait_exit WINDOW: until the program has ended; prints its status.
wait_exit() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    while [ ! -f "$WORK/status.$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program in window $1 did not end"
        sleep 0.05
    done
    cat "$WORK/status.$1"
}

expect_status() {
    local got
    got=$(wait_exit "$1")
    [ "$got" = "$2" ] || fail "exit status $got, expected $2"
}

expect_restored() {
    cmp -s "$WORK/before.$1" "$WORK/after.$1" ||
        fail "terminal settings not restored: before $(cat "$WORK/before.$1"), after $(cat "$WORK/after.$1")"
}

expect_stderr() {
    local got
    got=$(cat "$WORK/stderr.$1")
    [ "$got" = "$2" ] || fail "standard error \"$got\", expected \"$2\""
}

# Rows of one character repeated.
rep() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }
