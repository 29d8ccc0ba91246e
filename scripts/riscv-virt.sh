#!/usr/bin/env bash
# Builds the RISC-V kernel and boots it on QEMU's virt board, which has no
# screen: the demonstration starts at once on COM1, here a pty whose name
# QEMU prints, or with --tcp PORT a telnet server on 127.0.0.1:PORT.
#   scripts/riscv-virt.sh              then: picocom -b 9600 /dev/pts/N
#   scripts/riscv-virt.sh --tcp 4556   then: telnet 127.0.0.1 4556
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_RISCV_BUILD:-$top/build-riscv-virt}
serial=(-serial pty)
if [ "${1:-}" = --tcp ]; then
    serial=(-serial "telnet:127.0.0.1:${2:?--tcp needs a port},server=on,wait=on")
fi
. "$top/scripts/deps.sh"
command -v qemu-system-riscv32 >/dev/null || ensure_packages qemu-system-misc
"$top/scripts/bare-build.sh" riscv-virt "$build"
exec qemu-system-riscv32 -machine virt -bios none -kernel "$build/korvel.elf" -display none "${serial[@]}"
