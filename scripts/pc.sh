#!/usr/bin/env bash
# Builds the bare PC kernel and boots it in QEMU. The VGA screen is QEMU's
# window (in the terminal when there is no display); COM1 is a pty, whose
# name QEMU prints, or with --tcp PORT a telnet server on 127.0.0.1:PORT.
#   scripts/pc.sh              then: picocom -b 9600 /dev/pts/N
#   scripts/pc.sh --tcp 4555   then: telnet 127.0.0.1 4555
# Answer 2 and 1 in the dialogue for the demonstration on COM1, 1 for the
# VGA screen and keyboard.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_PC_BUILD:-$top/build-pc}
serial=(-serial pty)
if [ "${1:-}" = --tcp ]; then
    serial=(-serial "telnet:127.0.0.1:${2:?--tcp needs a port},server=on,wait=off")
fi
. "$top/scripts/deps.sh"
command -v qemu-system-i386 >/dev/null || ensure_packages qemu-system-x86
"$top/scripts/bare-build.sh" pc "$build"
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(-display curses)
exec qemu-system-i386 -kernel "$build/korvel.elf" "${display[@]}" "${serial[@]}" -no-reboot
