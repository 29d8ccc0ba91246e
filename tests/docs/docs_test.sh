#!/usr/bin/env bash
# The commands of README.md and demo/korvel.1, read from the documents by
# doc_commands.py (which says where they are, which scenario claims each, and
# the substitution rule), run as a user runs them: servers on a free loopback
# port, clients and programs in tmux panes, builds and installs in a copy of
# the tree with a temporary HOME. A scenario fails unless it has run every
# command claimed for it.
# Usage: docs_test.sh SOURCE_DIR BUILD_DIR KORVEL SCENARIO
#   setup    ./scripts/demo.sh in a copy of the tree (answered 3), the test
#            command against .ci/run, the install lines, korvel --help,
#            man korvel, and the examples built against the installed copy
#   console  korvel in a terminal, with the dialogue and with --console
#   box      the examples of korvel-box in a terminal, answered
#   pty      a socat pty pair, korvel on one end, picocom on the other
#   stdio    the whole program served by socat, with the raw clients
#   telnet   served by socat, by systemd-socket-activate, by the contrib
#            units and by the inetd line, to the telnet client
#   bench    the benchmarks, and their figures against the documents'
#            (doc_figures.py)
#   bare     the bare PC kernel in QEMU with COM1 on a telnet port and on a
#            pty, and the RISC-V kernel on a pty (skipped without QEMU or a
#            cross compiler)
set -euo pipefail
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
KORVEL=$(realpath "$3")
SCENARIO=$4
. "$SRC/tests/support/tmux_harness.sh"
. "$SRC/tests/demo/korvel_screens.sh"
. "$SRC/tests/support/example_screens.sh"

export HOME=$WORK/home WORK BUILD
# The builds of the set-up take two cores, as on a small CI machine.
export CMAKE_BUILD_PARALLEL_LEVEL=2
export DOC_FETCHED=$WORK/fetched
mkdir -p "$HOME" "$WORK/tmp"
: > "$DOC_FETCHED"
if [ "$SCENARIO" = setup ]; then
    export PREFIX=$HOME/.local
else
    # The build's program stands for an installed one.
    export PREFIX=$WORK/prefix
    mkdir -p "$PREFIX/bin"
    ln -s "$KORVEL" "$PREFIX/bin/korvel"
    ln -s "$BUILD/box/korvel-box" "$PREFIX/bin/korvel-box"
fi
export PATH=$PREFIX/bin:$PATH
# A line that a command does not name is no real serial port.
for n in 1 2 3 4; do export "UI_COM$n=$WORK/no-line-$n"; done

# doc VAR NAME: the command claimed as NAME, substituted, into VAR.
doc() {
    local text
    text=$(python3 "$SRC/tests/docs/doc_commands.py" "$SRC" get "$2") || fail "no command for $2"
    printf -v "$1" '%s' "$text"
}

leave_by_exit() {
    T send-keys -t "t:$1" x Enter
    { main_screen; choice_box 35 10 "Are you sure you want to exit?" " Yes " " No "; show; } |
        wait_screen "$1" "the exit question"
    T send-keys -t "t:$1" Enter
}

# The desktop, Down and Up, as every session of the documents shows it.
desktop_keys() {
    { main_screen; show; } | wait_screen "$1" "the desktop with the main menu ($2)"
    main_highlight 0 | wait_reverse "$1" "the first item ($2)"
    T send-keys -t "t:$1" Down
    main_highlight 1 | wait_reverse "$1" "Down ($2)"
    T send-keys -t "t:$1" Up
    main_highlight 0 | wait_reverse "$1" "Up ($2)"
}

# serve BUILDER ARG...: a server on a free loopback port ($PORT), in the
# background: the command that BUILDER ARG... puts into SERVE_COMMAND once
# $PORT is chosen.
serve() {
    local try deadline
    for try in 1 2 3 4 5 6 7 8; do
        export PORT=$((20000 + RANDOM % 40000))
        "$@"
        "${SERVE_COMMAND[@]}" 2> "$WORK/server.err" &
        SERVER=$!
        BACKGROUND_PIDS="${BACKGROUND_PIDS:-} $SERVER"
        deadline=$((SECONDS + 5))
        while kill -0 "$SERVER" 2>/dev/null; do
            if ss -ltnH "sport = :$PORT" 2>/dev/null | grep . > /dev/null; then
                [ "$(cat "/proc/$SERVER/comm")" != bash ] || fail "$*: the server is not one command"
                return 0
            fi
            [ $SECONDS -lt $deadline ] || break
            sleep 0.05
        done
        kill "$SERVER" 2>/dev/null || true
        wait "$SERVER" 2>/dev/null || true
    done
    fail "$*: no server on a free port: $(cat "$WORK/server.err")"
}

# claimed NAME: the command claimed as NAME, as a server.
claimed() {
    local cmd
    doc cmd "$1"
    SERVE_COMMAND=(bash -c "$cmd")
}

stop_server() {
    kill "$SERVER" 2>/dev/null || true
    wait "$SERVER" 2>/dev/null || true
}

# telnet_session WINDOW WHAT: the documents' telnet client on $PORT: the
# desktop in UTF-8 and in character mode, then Exit, which closes the
# connection.
telnet_session() {
    local client
    doc client telnet_client
    run_in_window "$1" 80 24 bash -c "$client"
    desktop_keys "$1" "$2"
    leave_by_exit "$1"
    wait_exit "$1" > /dev/null
    grep -F "Connection closed by foreign host." "$WORK/stderr.$1" > /dev/null ||
        fail "$2: the client did not see the connection closed: $(cat "$WORK/stderr.$1")"
}

# quietly LOG COMMAND...: its output goes to LOG, shown when it fails.
quietly() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { cat "$log" >&2; fail "$* failed"; }
}

# The tree as a user has it: tracked and new files, no build.
copy_tree() {
    mkdir -p "$1"
    if git -C "$SRC" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$SRC" ls-files -z --cached --others --exclude-standard |
            (cd "$SRC" && xargs -0 sh -c 'for f; do [ ! -e "$f" ] || cp -a --parents "$f" "$0"; done' "$1")
    else
        tar -C "$SRC" --exclude='./build*' -cf - . | tar -C "$1" -xf -
    fi
}

scenario_setup() {
    local tree=$WORK/tree cmd
    copy_tree "$tree"

    # The set-up: builds, then shows the dialogue, where 3 quits.
    doc cmd demo_sh
    run_in_window 0 80 24 bash -c "cd '$tree' && $cmd"
    WAIT_LIMIT=600 wait_text 0 "Selection?"
    T send-keys -t t:0 3 Enter
    expect_status 0 0
    expect_restored 0
    expect_stderr 0 ""
    [ -x "$tree/build/demo/korvel" ] || fail "the set-up left no build/demo/korvel"

    doc cmd test_sh
    grep -Fx -- "$cmd" "$SRC/.ci/run" > /dev/null || fail "CI does not run $cmd"

    local configure build install
    doc configure install_configure
    doc build install_build
    doc install install
    quietly "$WORK/install.log" bash -ec "cd '$tree'; $configure; $build; $install"
    local f
    for f in bin/korvel share/man/man1/korvel.1 include/korvel/korvel.h lib/pkgconfig/korvel.pc \
        lib/cmake/korvel/korvelConfig.cmake lib/libkorvel_linux.a; do
        [ -f "$PREFIX/$f" ] || fail "the install lines did not install $f in $PREFIX"
    done
    [ "$(command -v korvel)" = "$PREFIX/bin/korvel" ] || fail "korvel on PATH is $(command -v korvel)"

    doc cmd help
    bash -c "$cmd" > "$WORK/help" 2> "$WORK/help.err" || fail "$cmd did not exit 0"
    grep -F "Usage: korvel" "$WORK/help" > /dev/null || fail "$cmd shows no usage"
    [ ! -s "$WORK/help.err" ] || fail "$cmd wrote to standard error: $(cat "$WORK/help.err")"

    doc cmd man
    [ "$(man -w korvel)" = "$PREFIX/share/man/man1/korvel.1" ] || fail "man finds $(man -w korvel)"
    MANWIDTH=80 bash -c "$cmd" > "$WORK/man" 2> "$WORK/man.err" || fail "$cmd failed: $(cat "$WORK/man.err")"
    grep -F "korvel - windows, menus and dialog boxes" "$WORK/man" > /dev/null || fail "$cmd shows another page"

    doc cmd box_help
    bash -c "$cmd" > "$WORK/box_help" 2> "$WORK/box_help.err" || fail "$cmd did not exit 0"
    grep -F "Usage: korvel-box" "$WORK/box_help" > /dev/null || fail "$cmd shows no usage"
    [ ! -s "$WORK/box_help.err" ] || fail "$cmd wrote to standard error: $(cat "$WORK/box_help.err")"
    doc cmd box_man
    [ "$(man -w korvel-box)" = "$PREFIX/share/man/man1/korvel-box.1" ] || fail "man finds $(man -w korvel-box)"
    MANWIDTH=80 bash -c "$cmd" > "$WORK/box_man" 2> "$WORK/box_man.err" || fail "$cmd failed: $(cat "$WORK/box_man.err")"
    grep -F "korvel-box - whiptail's dialog boxes" "$WORK/box_man" > /dev/null || fail "$cmd shows another page"

    # The examples, built against the installed copy in the order shown.
    local lines=() name
    for name in example_cmake_configure example_cmake_build example_make pkg_config_path example_gxx example_gcc; do
        doc cmd "$name"
        lines+=("$cmd")
    done
    local IFS=$'\n'
    quietly "$WORK/examples.log" bash -ec "cd '$tree'
${lines[*]}"
    unset IFS
    local n=1 program
    for program in build-c_menu/c_menu c_menu; do
        [ -x "$tree/$program" ] || fail "the example lines built no $program"
        run_in_window $n 80 24 "$tree/$program"
        { c_desktop; show; } | wait_screen $n "the desktop of $program"
        { c_colours; show; } | wait_backgrounds $n "the colours of $program"
        c_hot_letters | wait_bold $n "the hot letters of $program"
        T send-keys -t "t:$n" q Enter
        expect_status $n 0
        expect_restored $n
        n=$((n + 1))
    done
    for program in examples/cpp_picklist/cpp_picklist picklist; do
        [ -x "$tree/$program" ] || fail "the example lines built no $program"
        run_in_window $n 80 24 "$tree/$program"
        { cpp_desktop "No fruit picked"; show; } | wait_screen $n "the desktop of $program"
        { cpp_colours 0; show; } | wait_backgrounds $n "the colours of $program"
        cpp_hot_letters | wait_bold $n "the hot letters of $program"
        T send-keys -t "t:$n" q Enter
        wait_text $n "Do you really want to quit?"
        T send-keys -t "t:$n" y Enter
        expect_status $n 0
        expect_restored $n
        n=$((n + 1))
    done
}

scenario_console() {
    local cmd
    doc cmd console_dialogue
    run_in_window 0 80 24 bash -c "$cmd"
    wait_text 0 "Selection?"
    T send-keys -t t:0 1 Enter
    desktop_keys 0 "$cmd"
    leave_by_exit 0
    expect_status 0 0
    expect_restored 0
    expect_stderr 0 ""

    # Also the command of the sshd_config example.
    doc cmd console
    run_in_window 1 80 24 bash -c "$cmd"
    desktop_keys 1 "$cmd"
    T send-keys -t t:1 C-c
    expect_status 1 130
    expect_restored 1
}

# The examples of korvel-box: a message box, a menu whose answer the shell
# keeps, a question in lean mode, each answered as its text asks.
scenario_box() {
    local cmd
    doc cmd box_msgbox
    run_in_window 0 80 24 bash -c "$cmd"
    wait_text 0 "korvel-box draws this box."
    T send-keys -t t:0 Enter
    expect_status 0 0
    expect_restored 0
    expect_stderr 0 ""

    doc cmd box_menu
    # The window's standard error goes to a file: the swap needs the terminal there.
    run_in_window 1 80 24 bash -c "exec 2>/dev/tty; $cmd; printf '%s' \"\$choice\" > '$WORK/choice'"
    wait_text 1 "Choose a fruit:"
    T send-keys -t t:1 Down Enter
    expect_status 1 0
    [ "$(cat "$WORK/choice")" = pear ] || fail "$cmd: the shell kept '$(cat "$WORK/choice")', not pear"

    doc cmd box_lean
    run_in_window 2 80 24 bash -c "$cmd"
    wait_text 2 "Reboot now?"
    T send-keys -t t:2 Tab Enter
    expect_status 2 1
    expect_restored 2
}

scenario_pty() {
    local pair korvel picocom
    doc pair pty_pair
    doc korvel pty_korvel
    doc picocom pty_picocom
    bash -c "$pair" 2> "$WORK/socat.err" &
    BACKGROUND_PIDS=$!
    local deadline=$((SECONDS + WAIT_LIMIT))
    until [ -e "$WORK/tmp/com1" ] && [ -e "$WORK/tmp/remote" ]; do
        [ $SECONDS -lt $deadline ] || fail "$pair made no pty pair: $(cat "$WORK/socat.err")"
        sleep 0.05
    done
    run_in_window 0 80 24 bash -c "$picocom"
    run_in_window 1 80 24 bash -c "$korvel"
    wait_text 1 "korvel: running on COM1 ($WORK/tmp/com1, 9600 8N1); ^C here to stop"
    desktop_keys 0 "picocom"
    leave_by_exit 0
    expect_status 1 0
    expect_restored 1
    expect_stderr 1 ""
    # C-a C-x ends picocom, as the documents say.
    T send-keys -t t:0 C-a C-x
    expect_status 0 0
    expect_restored 0
}

scenario_stdio() {
    serve claimed stdio_server
    local client w=0 name
    for name in raw_socat raw_nc; do
        doc client "$name"
        run_in_window $w 80 24 bash -c "$client"
        wait_text $w "Selection?"
        T send-keys -t "t:$w" 2 Enter
        wait_text $w "(Demo uses 9600 baud.)"
        T send-keys -t "t:$w" 1 Enter
        desktop_keys $w "$name"
        # The client ends by itself when korvel ends.
        leave_by_exit $w
        expect_status $w 0
        expect_restored $w
        w=$((w + 1))
    done
    # Ctrl-] ends socat's client at once.
    doc client raw_socat
    run_in_window $w 80 24 bash -c "$client"
    wait_text $w "Selection?"
    T send-keys -t "t:$w" 2 Enter 1 Enter
    { main_screen; show; } | wait_screen $w "the desktop before Ctrl-]"
    T send-keys -t "t:$w" 'C-]'
    expect_status $w 0
    expect_restored $w
}

# unit_command: the command korvel.socket and korvel@.service run for one
# connection, as systemd-socket-activate runs it.
unit_command() {
    local socket=$SRC/contrib/korvel.socket service=$SRC/contrib/korvel@.service
    local listen exec env=() words w
    grep -qx 'Accept=yes' "$socket" || fail "korvel.socket does not accept each connection"
    grep -qx 'StandardInput=socket' "$service" && grep -qx 'StandardOutput=socket' "$service" ||
        fail "korvel@.service does not run on the connection"
    grep -q '^MaxConnections=[1-9]' "$socket" || fail "korvel.socket does not bound its connections"
    listen=$(sed -n 's/^ListenStream=//p' "$socket" | sed "s/:2323\$/:$PORT/")
    exec=$(sed -n 's/^ExecStart=//p' "$service" | sed "s#^/usr/local/#$PREFIX/#")
    read -ra words <<< "$(sed -n 's/^Environment=//p' "$service")"
    for w in "${words[@]}"; do env+=(-E "$w"); done
    read -ra words <<< "$exec"
    SERVE_COMMAND=(systemd-socket-activate --inetd -a -l "$listen" "${env[@]}" "${words[@]}")
}

# The inetd line's fields, checked, and its server run for one connection
# with the argument list (argv[0] included) that inetd gives it.
inetd_command() {
    local line services fields
    doc line inetd
    read -ra fields <<< "$line"
    [ ${#fields[@]} -ge 7 ] || fail "the inetd line has ${#fields[@]} fields: $line"
    local service=${fields[0]} type=${fields[1]} proto=${fields[2]} wait=${fields[3]} user=${fields[4]}
    local program=${fields[5]} args=("${fields[@]:6}")
    local host=${service%%:*} name=${service#*:}
    [ "$type" = stream ] && [ "$proto" = tcp ] || fail "inetd: $type $proto is no TCP stream"
    [[ "$wait" =~ ^nowait(\.[0-9]+)?$ ]] || fail "inetd: $wait, not one process per connection"
    getent passwd "$user" > /dev/null || fail "inetd: no user $user"
    [ -x "$program" ] && [ "${program#/}" != "$program" ] || fail "inetd: $program is no program"
    [ "${args[0]}" = "$(basename "$program")" ] || fail "inetd: argv[0] ${args[0]} is not the program's name"
    services=$(python3 "$SRC/tests/docs/doc_commands.py" "$SRC" block services) || fail "no services block"
    read -ra fields <<< "$services"
    [ "${fields[0]}" = "$name" ] && [ "${fields[1]}" = "2323/tcp" ] || fail "/etc/services does not name $name 2323/tcp"
    if [ "$program" = /usr/bin/env ]; then
        local i=1
        while [[ "${args[i]}" == *=* ]]; do
            [[ "${args[i]}" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || fail "inetd: ${args[i]} is no assignment"
            i=$((i + 1))
        done
        [ -x "${args[i]}" ] || fail "inetd: ${args[i]} is no program"
    fi
    SERVE_COMMAND=(systemd-socket-activate --inetd -a -l "$host:$PORT"
        python3 -c 'import os, sys; os.execv(sys.argv[1], sys.argv[2:])' "$program" "${args[@]}")
}

scenario_telnet() {
    local w=0 name
    for name in telnet_socat telnet_systemd; do
        serve claimed "$name"
        telnet_session $w "$name"
        stop_server
        w=$((w + 1))
    done

    serve unit_command
    telnet_session $w "the contrib units"
    stop_server
    w=$((w + 1))
    # systemd's own check of the units, korvel where they expect it.
    mkdir "$WORK/units"
    sed "s#/usr/local/#$PREFIX/#" "$SRC/contrib/korvel@.service" > "$WORK/units/korvel@.service"
    cp "$SRC/contrib/korvel.socket" "$WORK/units/"
    systemd-analyze verify "$WORK/units/korvel.socket" "$WORK/units/korvel@.service" > "$WORK/verify" 2>&1 ||
        { cat "$WORK/verify" >&2; fail "systemd-analyze verify failed"; }
    [ ! -s "$WORK/verify" ] || { cat "$WORK/verify" >&2; fail "systemd-analyze verify warns"; }

    serve inetd_command
    telnet_session $w "the inetd line"
    stop_server
}

# The benchmarks, as the documents show them (those that no figure comes
# from, shortened), then their figures against the documents' (an output
# that could not measure one, for want of a tool, ends the scenario as
# skipped once the rest is checked).
scenario_bench() {
    [ "${KORVEL_BENCH:-}" = 1 ] || fail "$BUILD is configured without the benchmarks, whose figures the" \
        "documents quote: configure it with -DKORVEL_BENCH=ON (scripts/test.sh does)"
    local name cmd
    for name in $(python3 "$SRC/tests/docs/doc_commands.py" "$SRC" claims bench); do
        doc cmd "$name"
        echo "== $cmd"
        (cd "$SRC" && bash -c "$cmd") > "$WORK/$name.out" 2>&1 || { cat "$WORK/$name.out" >&2; fail "$cmd failed"; }
    done
    local status=0
    python3 "$SRC/tests/docs/doc_figures.py" "$SRC" check "$WORK" || status=$?
    case $status in
    0) ;;
    77) FIGURES_UNMEASURED=1 ;;
    *) fail "the documents' figures are not what the benchmarks print" ;;
    esac
}

# qemu_pty WINDOW COMMAND: the command in the window, and into $PTY the pty
# named for COM1 on the terminal, by scripts/pc.sh before QEMU starts (it
# then waits for Enter) or by QEMU (the pane's output is kept from the
# start).
qemu_pty() {
    local deadline=$((SECONDS + WAIT_LIMIT))
    run_in_window "$1" 80 25 bash -c "read -r; $2"
    T pipe-pane -t "t:$1" -o "cat >> '$WORK/pane.$1'"
    T send-keys -t "t:$1" Enter
    until PTY=$(sed -n -e 's#^COM1 is \(/dev/pts/[0-9]*\):.*#\1#p' \
        -e 's#.*char device redirected to \(/dev/pts/[0-9]*\).*#\1#p' "$WORK/pane.$1" 2> /dev/null) &&
        [ -n "$PTY" ]; do
        [ $SECONDS -lt $deadline ] || fail "$2: no pty named for COM1: $(cat "$WORK/stderr.$1")"
        sleep 0.05
    done
    if grep -q "^COM1 is " "$WORK/pane.$1"; then
        wait_text "$1" "Enter starts the machine"
        T send-keys -t "t:$1" Enter
    fi
    export PTY
}

# bare_session VGA REMOTE WHAT: the PC kernel in window VGA, its COM1's
# remote terminal in window REMOTE: 2 and 1 on the VGA screen, then 2 for a
# UTF-8 terminal, the desktop on COM1, Exit and Yes there, the kernel's last
# words on the VGA screen.
bare_session() {
    wait_text "$1" "Selection?"
    T send-keys -t "t:$1" 2 Enter
    wait_text "$1" "(Demo uses 9600 baud.)"
    T send-keys -t "t:$1" 1 Enter
    wait_text "$1" "COM line characters:"
    T send-keys -t "t:$1" 2 Enter
    bare_leave "$2" "$3"
    wait_text "$1" "korvel ended with status 0; the machine is halted."
}

# QEMU in window N, which a halted machine leaves running, is stopped.
stop_qemu() {
    kill "$(program_pid "$1")"
    wait_exit "$1" > /dev/null
}

# bare_leave WINDOW WHAT: the desktop on a line (only its text is read),
# then Exit and Yes.
bare_leave() {
    wait_text "$1" "Character Based Text Window UI"
    wait_text "$1" "WinMessage examples"
    T send-keys -t "t:$1" x Enter
    wait_text "$1" "Are you sure you want to exit?"
    T send-keys -t "t:$1" Enter
}

scenario_bare() {
    local port status
    for port in pc riscv-virt cortex-m3; do
        status=0
        "$SRC/scripts/bare-build.sh" "$port" --probe > "$WORK/probe" || status=$?
        if [ $status -eq 77 ]; then
            cat "$WORK/probe"
            exit 77
        fi
        [ $status -eq 0 ] || fail "the tool probe for $port failed: $(cat "$WORK/probe")"
    done
    for port in qemu-system-i386 qemu-system-riscv32 qemu-system-arm; do
        command -v "$port" > /dev/null || { echo "SKIP: $port is not installed"; exit 77; }
    done
    # The kernels are built outside the tree, ahead, so that the waits below
    # time the boots only.
    export KORVEL_PC_BUILD=$WORK/build-pc KORVEL_RISCV_BUILD=$WORK/build-riscv-virt
    quietly "$WORK/pc-build.log" "$SRC/scripts/bare-build.sh" pc "$KORVEL_PC_BUILD"
    quietly "$WORK/riscv-build.log" "$SRC/scripts/bare-build.sh" riscv-virt "$KORVEL_RISCV_BUILD" \
        -DKORVEL_COM_CHARSET=utf8
    export KORVEL_ARM_BUILD=$WORK/build-cortex-m3
    quietly "$WORK/arm-build.log" "$SRC/scripts/bare-build.sh" cortex-m3 "$KORVEL_ARM_BUILD" \
        -DKORVEL_COM_CHARSET=utf8

    # COM1 as a telnet server; the VGA screen in the terminal (no display).
    local cmd client deadline
    unset DISPLAY WAYLAND_DISPLAY
    PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    export PORT
    doc cmd pc_tcp
    run_in_window 0 80 25 bash -c "$cmd"
    deadline=$((SECONDS + WAIT_LIMIT))
    until ss -ltnH "sport = :$PORT" | grep . > /dev/null; do
        [ $SECONDS -lt $deadline ] || fail "$cmd: no telnet server on $PORT: $(cat "$WORK/stderr.0")"
        sleep 0.05
    done
    doc client pc_telnet
    run_in_window 1 80 25 bash -c "$client"
    wait_text 1 "Escape character is"
    bare_session 0 1 "$cmd"
    stop_qemu 0
    wait_exit 1 > /dev/null
    grep -F "Connection closed by foreign host." "$WORK/stderr.1" > /dev/null ||
        fail "$client did not see the connection closed: $(cat "$WORK/stderr.1")"

    # COM1 on the pty QEMU names, picocom on it.
    doc cmd pc_pty
    qemu_pty 2 "$cmd"
    doc client pc_picocom
    run_in_window 3 80 25 bash -c "$client"
    wait_text 3 "Terminal ready"
    bare_session 2 3 "$cmd"
    T send-keys -t t:3 C-a C-x
    expect_status 3 0
    stop_qemu 2

    # The RISC-V board: the demonstration at once on COM1, here a pty; ^R
    # shows what was sent before picocom opened it. After Exit its kernel
    # ends QEMU.
    doc cmd riscv_virt
    qemu_pty 4 "$cmd"
    doc client pc_picocom
    run_in_window 5 80 25 bash -c "$client"
    wait_text 5 "Terminal ready"
    T send-keys -t t:5 C-r
    bare_leave 5 "$cmd"
    wait_text 5 "korvel ended with status 0;"
    expect_status 4 0
    # The pty goes with QEMU, and picocom with it (status 1: a read failed).
    wait_exit 5 > /dev/null

    # The Cortex-M3 board the same way; semihosting ends QEMU.
    doc cmd cortex_m3
    qemu_pty 6 "$cmd"
    doc client pc_picocom
    run_in_window 7 80 25 bash -c "$client"
    wait_text 7 "Terminal ready"
    T send-keys -t t:7 C-r
    bare_leave 7 "$cmd"
    wait_text 7 "korvel ended with status 0;"
    expect_status 6 0
    wait_exit 7 > /dev/null
}

cd "$SRC"
case $SCENARIO in
setup | console | box | pty | stdio | telnet | bench | bare) "scenario_$SCENARIO" ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

# Every command claimed for this scenario has run.
python3 "$SRC/tests/docs/doc_commands.py" "$SRC" claims "$SCENARIO" | sort > "$WORK/claimed"
sort -u "$DOC_FETCHED" > "$WORK/fetched.sorted"
diff "$WORK/claimed" "$WORK/fetched.sorted" >&2 || fail "the $SCENARIO scenario did not run every command claimed for it"
if [ -n "${FIGURES_UNMEASURED:-}" ]; then
    echo "SKIP: $SCENARIO: a benchmark could not measure a figure the documents quote"
    exit 77
fi
echo "PASS: $SCENARIO ($(wc -l < "$WORK/claimed") commands)"
