#!/usr/bin/env bash
# Builds the bare PC kernel and boots it in QEMU. The VGA screen is QEMU's
# window (in the terminal when there is no display); COM1 is a pty whose
# name this script prints before QEMU starts, or with --tcp PORT a telnet
# server on 127.0.0.1:PORT.
#   scripts/pc.sh              then: picocom -b 9600 /dev/pts/N
#   scripts/pc.sh --tcp 4555   then: telnet 127.0.0.1 4555
# Answer 2 and 1 in the dialogue for the demonstration on COM1 (then the
# terminal's character set: 2 for UTF-8 from picocom or telnet in a UTF-8
# terminal), 1 for the VGA screen and keyboard.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_PC_BUILD:-$top/build-pc}
tcp=
if [ "${1:-}" = --tcp ]; then
    tcp=${2:?--tcp needs a port}
fi
. "$top/scripts/deps.sh"
command -v qemu-system-i386 >/dev/null || ensure_packages qemu-system-x86
[ -n "$tcp" ] || ensure_packages socat:socat
"$top/scripts/bare-build.sh" pc "$build"
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(-display curses)
qemu=(qemu-system-i386 -kernel "$build/korvel.elf" "${display[@]}" -no-reboot)
if [ -n "$tcp" ]; then
    exec "${qemu[@]}" -serial "telnet:127.0.0.1:$tcp,server=on,wait=off"
fi

# COM1 is one end of a pty pair made here, so that its name is known (and
# shown) before QEMU's display may take the terminal; QEMU has the other.
dir=$(mktemp -d)
socat pty,raw,echo=0,link="$dir/com1" pty,raw,echo=0,link="$dir/qemu" &
socat_pid=$!
trap 'kill "$socat_pid" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
    [ -L "$dir/com1" ] && [ -L "$dir/qemu" ] && break
    sleep 0.05
done
[ -L "$dir/qemu" ] || { echo "pc.sh: socat made no pty pair" >&2; exit 1; }
com1=$(readlink "$dir/com1")
echo "COM1 is $com1: picocom -b 9600 $com1"
if [ ${#display[@]} -gt 0 ] && [ -t 0 ]; then
    printf 'Enter starts the machine (its screen then takes this terminal; Alt-2, quit ends QEMU) '
    read -r
fi
"${qemu[@]}" -serial "$(readlink "$dir/qemu")"
