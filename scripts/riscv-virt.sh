#!/usr/bin/env bash
# Builds the RISC-V kernel and boots it on QEMU's virt board, which has no
# screen: the demonstration starts at once on COM1, here a pty whose name
# QEMU prints, or with --tcp PORT a telnet server on 127.0.0.1:PORT.
# --charset NAME builds COM1 for the remote terminal's character set
# (cp437, the default; utf8 for picocom or telnet in a UTF-8 terminal;
# ascii).
#   scripts/riscv-virt.sh --charset utf8   then: picocom -b 9600 /dev/pts/N
#   scripts/riscv-virt.sh --tcp 4556       then: telnet 127.0.0.1 4556
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_RISCV_BUILD:-$top/build-riscv-virt}
serial=(-serial pty)
charset=cp437
while [ $# -gt 0 ]; do
    case $1 in
    --tcp) serial=(-serial "telnet:127.0.0.1:${2:?--tcp needs a port},server=on,wait=on"); shift 2 ;;
    --charset) charset=${2:?--charset needs cp437, utf8 or ascii}; shift 2 ;;
    *) echo "riscv-virt.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
. "$top/scripts/deps.sh"
command -v qemu-system-riscv32 >/dev/null || ensure_packages qemu-system-misc
"$top/scripts/bare-build.sh" riscv-virt "$build" -DKORVEL_COM_CHARSET="$charset"
exec qemu-system-riscv32 -machine virt -bios none -kernel "$build/korvel.elf" -display none "${serial[@]}"
