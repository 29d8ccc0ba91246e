#!/usr/bin/env bash
# Builds the kernel of an Arm board and boots it in QEMU: cortex-m3 (the
# lm3s6965evb, a PL011) or stm32 (the netduinoplus2, an STM32F405's USART1).
# Neither has a screen: the demonstration starts at once on COM1, here a pty
# whose name QEMU prints, or with --tcp PORT a telnet server on
# 127.0.0.1:PORT. --charset NAME builds COM1 for the remote terminal's
# character set (cp437, the default; utf8 for picocom or telnet in a UTF-8
# terminal; ascii). After Exit the kernel ends QEMU through semihosting.
#   scripts/cortex-m.sh cortex-m3 --charset utf8   then: picocom -b 9600 /dev/pts/N
#   scripts/cortex-m.sh stm32 --tcp 4557           then: telnet 127.0.0.1 4557
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
board=${1:?usage: cortex-m.sh cortex-m3|stm32 [--charset NAME] [--tcp PORT]}
shift
case $board in
cortex-m3) machine=lm3s6965evb ;;
stm32) machine=netduinoplus2 ;;
*) echo "cortex-m.sh: the board is cortex-m3 or stm32, not $board" >&2; exit 2 ;;
esac
build=${KORVEL_ARM_BUILD:-$top/build-$board}
serial=(-serial pty)
charset=cp437
while [ $# -gt 0 ]; do
    case $1 in
    --tcp) serial=(-serial "telnet:127.0.0.1:${2:?--tcp needs a port},server=on,wait=on"); shift 2 ;;
    --charset) charset=${2:?--charset needs cp437, utf8 or ascii}; shift 2 ;;
    *) echo "cortex-m.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
. "$top/scripts/deps.sh"
command -v qemu-system-arm >/dev/null || ensure_packages qemu-system-arm
"$top/scripts/bare-build.sh" "$board" "$build" -DKORVEL_COM_CHARSET="$charset"
exec qemu-system-arm -machine "$machine" -kernel "$build/korvel.elf" -display none "${serial[@]}" \
    -semihosting-config enable=on,target=native
