# Sourced by the end-to-end tests: a private tmux server (its own socket),
# programs run in panes of a given size, and waits that poll the screen
# with a time limit instead of sleeping.
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# The platform's own settings come from each test, never from the caller.
unset TMUX UI_CHARSET UI_WIRE ESCDELAY UI_COM1 UI_COM2 UI_COM3 UI_COM4 \
    UI_COM1_WIRE UI_COM2_WIRE UI_COM3_WIRE UI_COM4_WIRE \
    UI_COM1_CHARSET UI_COM2_CHARSET UI_COM3_CHARSET UI_COM4_CHARSET \
    UI_COM1_ESCDELAY UI_COM2_ESCDELAY UI_COM3_ESCDELAY UI_COM4_ESCDELAY \
    UI_COM1_KEYS UI_COM2_KEYS UI_COM3_KEYS UI_COM4_KEYS \
    UI_COM1_IDLE UI_COM2_IDLE UI_COM3_IDLE UI_COM4_IDLE \
    UI_TERM_CAPS UI_COM1_TERM_CAPS UI_COM2_TERM_CAPS UI_COM3_TERM_CAPS UI_COM4_TERM_CAPS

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
    # A window's shell may still write the status of a program the server's
    # end cut off.
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        rm -rf "$WORK" 2>/dev/null && break
        sleep 0.1
    done
}
trap cleanup EXIT

screen_of() { T capture-pane -p -t "$1" | sed 's/[[:space:]]*$//'; }

# The screen with the DEC special graphics that tmux marks (between SO and SI
# in capture-pane -e) shown as the line characters they draw.
dec_screen_of() {
    T capture-pane -p -e -t "$1" | perl -CSD -Mutf8 -ne '
        chomp; s/\e\[[0-9;]*m//g;
        my $out = "";
        for my $c (split //) {
            if ($c eq "\x0e") { $dec = 1; next; }
            if ($c eq "\x0f") { $dec = 0; next; }
            $c =~ tr/lqkmjxtuvwna/┌─┐└┘│├┤┴┬┼▒/ if $dec;
            $out .= $c;
        }
        $out =~ s/\s+$//;
        print "$out\n";'
}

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
        # The program's pid: the shell that writes it becomes the program.
        printf '%q ' bash -c 'echo $$ > "$0"; exec "$@"' "$WORK/pid.$n" "$@"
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

# The pid of the program started in window N.
program_pid() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ -s "$WORK/pid.$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "no pid for window $1"
        sleep 0.05
    done
    cat "$WORK/pid.$1"
}

pane_tty() { T display -p -t "t:$1" '#{pane_tty}'; }

# wait_text WINDOW TEXT: until TEXT appears somewhere on the screen.
wait_text() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    # No grep -q on a pipe: a writer cut off early fails the pipeline under pipefail.
    while ! screen_of "t:$1" | grep -F -- "$2" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "\"$2\" did not appear in window $1"
        sleep 0.05
    done
}

# wait_same EXPECTED_FILE FAILURE COMMAND...: until the command's output
# equals the file, or the time limit, showing the difference on failure.
wait_same() {
    local expected=$1 failure=$2 deadline=$((SECONDS + WAIT_LIMIT))
    shift 2
    while true; do
        "$@" > "$expected.actual"
        cmp -s "$expected" "$expected.actual" && return 0
        if [ $SECONDS -ge $deadline ]; then
            echo "--- expected / actual:" >&2
            diff "$expected" "$expected.actual" >&2 || true
            fail "$failure"
        fi
        sleep 0.05
    done
}

# wait_screen WINDOW WHAT < expected rows: until the screen is exactly the
# rows given (trailing blanks aside).
wait_screen() {
    sed 's/[[:space:]]*$//' > "$WORK/expected"
    wait_same "$WORK/expected" "screen of window $1 is not $2" screen_of "t:$1"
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

# The reverse-video text of each row of the screen, as "ROW:text" (rows
# counted from 0), read from the attributes tmux reports.
reverse_of() {
    T capture-pane -p -e -t "$1" | perl -CSD -Mutf8 -ne '
        chomp; my ($rev, $out) = (0, "");
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                for my $p (split /;/, ($1 eq "" ? "0" : $1), -1) {
                    $p = 0 if $p eq "";
                    $rev = 1 if $p == 7;
                    $rev = 0 if $p == 0 || $p == 27;
                }
            } elsif (s/^\e\[[0-9;]*[A-Za-z]//) {
            } else {
                s/^(.)//s; $out .= $1 if $rev;
            }
        }
        $out =~ tr/\x0e\x0f//d;
        print $. - 1, ":", $out, "\n" if $out ne "";'
}

# wait_reverse WINDOW WHAT < "ROW:text" lines: until exactly those rows
# show exactly that text in reverse video.
wait_reverse() {
    cat > "$WORK/expected.rev"
    wait_same "$WORK/expected.rev" "highlight in window $1 is not $2" reverse_of "t:$1"
}

# A screen of 24 rows built by drawing into it: new_screen, then put and
# box, then show.
ROWS=()
new_screen() { ROWS=(); local r; for ((r = 0; r < 24; r++)); do ROWS[r]=$(rep ' ' 80); done; }
put() {
    local r=$1 c=$2 text=$3
    ROWS[r]="${ROWS[r]:0:c}${text}${ROWS[r]:c+${#text}}"
}
# box COL ROW single|double TITLE LINE...: a frame around the lines, the
# title on the top border from its third column.
box() {
    local c=$1 r=$2 kind=$3 title=$4
    shift 4
    local w=${#1} h v tl tr bl br
    if [ "$kind" = double ]; then
        h=═ v=║ tl=╔ tr=╗ bl=╚ br=╝
    else
        h=─ v=│ tl=┌ tr=┐ bl=└ br=┘
    fi
    local top
    if [ -n "$title" ]; then
        top="$h$title$(rep "$h" $((w - 1 - ${#title})))"
    else
        top=$(rep "$h" "$w")
    fi
    put "$r" "$c" "$tl$top$tr"
    local line
    for line in "$@"; do
        r=$((r + 1))
        put "$r" "$c" "$v$line$v"
    done
    put $((r + 1)) "$c" "$bl$(rep "$h" "$w")$br"
}
show() { printf '%s\n' "${ROWS[@]}"; }

# The probe's desktop, with TEXT in the first row of its box.
probe_desktop() {
    echo "┌$(rep ─ 78)┐"
    printf '│%-78s│\n' "Key probe"
    echo "└$(rep ─ 78)┘"
    for _ in 3 4 5 6 7; do rep ░ 80; echo; done
    echo "$(rep ░ 10)╔$(rep ═ 38)╗$(rep ░ 30)"
    printf '%s║%-38s║%s\n' "$(rep ░ 10)" "${1:+ $1}" "$(rep ░ 30)"
    echo "$(rep ░ 10)║$(rep ' ' 38)║$(rep ░ 30)"
    echo "$(rep ░ 10)╚$(rep ═ 38)╝$(rep ░ 30)"
    for _ in $(seq 12 23); do rep ░ 80; echo; done
}

# listen_on_free_port START...: picks a free loopback port into $PORT and
# runs START (which starts a server on $PORT in the background) until the
# server listens there; its pid is then $SERVER, stopped at the end.
listen_on_free_port() {
    local try deadline
    for try in 1 2 3 4 5 6 7 8; do
        PORT=$((20000 + RANDOM % 40000))
        "$@"
        SERVER=$!
        BACKGROUND_PIDS="${BACKGROUND_PIDS:-} $SERVER"
        deadline=$((SECONDS + 5))
        while kill -0 "$SERVER" 2>/dev/null; do
            ss -ltnH "sport = :$PORT" 2>/dev/null | grep . > /dev/null && return 0
            [ $SECONDS -lt $deadline ] || break
            sleep 0.05
        done
        kill "$SERVER" 2>/dev/null || true
    done
    fail "no server listening on a free loopback port"
}

# A socat pty pair: $WORK/com1 for the program's UI_COM1, $WORK/remote for
# the remote terminal, which is picocom in window 0, a UTF-8 pane: the
# program shows its frames there with UI_COM1_CHARSET=utf8. With a file
# name, what the program sends to the remote end is also written there.
start_pty_pair() {
    local dump=()
    [ -z "${1:-}" ] || dump=(-r "$1")
    socat "${dump[@]}" pty,raw,echo=0,link="$WORK/com1" pty,raw,echo=0,link="$WORK/remote" 2> "$WORK/socat.err" &
    SOCAT=$!
    BACKGROUND_PIDS=$SOCAT
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ -e "$WORK/com1" ] && [ -e "$WORK/remote" ]; do
        [ $SECONDS -lt $deadline ] || fail "socat made no pty pair"
        sleep 0.05
    done
    run_in_window 0 80 24 picocom -q -b 9600 "$WORK/remote"
}

# Ends the pty pair and every window, so that a test can start afresh.
stop_pty_pair() {
    kill "$SOCAT" 2>/dev/null || true
    wait "$SOCAT" 2>/dev/null || true
    BACKGROUND_PIDS=
    T kill-server 2>/dev/null || true
    rm -f "$WORK"/status.* "$WORK"/pid.* "$WORK/com1" "$WORK/remote"
}
