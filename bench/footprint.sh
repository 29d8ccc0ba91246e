#!/usr/bin/env bash
# Footprint of the library alone and of the demonstration program, built for
# size (-Os): code (text, read-only data included), data and bss, for the
# bare ports' builds (i386, rv32imc, the two Arm boards) and, for comparison,
# x86-64 Linux beside the installed shared libraries of ncurses (libncursesw
# and libtinfo, as the dynamic loader finds them); then the demonstration's
# peak heap (the most bytes its allocation table held at once) over the
# serial walk of the tests, on the RISC-V board in QEMU; then the demo on
# the two microcontrollers, its flash and RAM as linked and the heap and
# stack it used over the same walk, each in QEMU. The tables are the
# README's, row for row (tests/docs/doc_figures.py compares them); what
# cannot be measured here (no cross compiler, no ncurses, no QEMU) is said
# on a line of its own. The targets for the Cortex-M3 are checked: the
# library within 12 KiB of code and 2 KiB of static RAM, the whole demo
# within 32 KiB of flash and 24 KiB of RAM; a missed one ends the run with
# status 1 after the tables (the library's: less the dialogs of dialogs.h,
# which a program links only when it calls them).
# Usage: bench/footprint.sh [work dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$top/build-footprint}
mkdir -p "$work"

# size_of FILE...: "text data bss", summed over the files (archives too).
size_of() { llvm-size -t "$@" | awk '/\(TOTALS\)/ { t += $1; d += $2; b += $3 } END { print t, d, b }'; }
# Digits in groups of three, as the README writes them: 18 530.
grouped() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\| \)/\1 \2\3/' -e 'ta' <<<"$1"; }
# members_size ARCHIVE NAME...: "text data bss" of those members of the
# archive (NAME without .cpp.o or .cpp.obj).
members_size() {
    local archive=$1
    shift
    llvm-size "$archive" | awk -v names="$*" '
        BEGIN { n = split(names, want, " "); for (i = 1; i <= n; i++) w[want[i]] = 1 }
        { name = $6; sub(/\.cpp\.o(bj)?$/, "", name) }
        (name in w) || (w["dialog_*"] && name ~ /^dialog_/) { t += $1; d += $2; b += $3 }
        END { print t + 0, d + 0, b + 0 }'
}
# row WHAT TARGET "TEXT DATA BSS" NEEDS: one row of the table.
row() {
    local sizes=($3)
    printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$(grouped "${sizes[0]}")" "$(grouped "${sizes[1]}")" \
        "$(grouped "${sizes[2]}")" "$4"
}

# The bare ports: the port, its target, its kernel's name and what that
# kernel needs to run. The first one's library row says what the library
# needs; the others refer to it.
ports=(
    "pc|i386|whole PC kernel|a PC or QEMU (bss: the 32 KiB heap and a 16 KiB stack)"
    "riscv-virt|rv32imc|whole virt kernel|QEMU's virt board (bss as on the PC)"
    "cortex-m3|Cortex-M3, GCC|whole lm3s6965evb kernel|an LM3S6965 or QEMU (bss: the 12 KiB heap and a 4 KiB stack)"
    "stm32|Cortex-M4, GCC|whole netduinoplus2 kernel|an STM32F405 or QEMU (bss as on the LM3S6965)"
)
# What GCC for Arm builds is said in the target column; without it the Arm
# kernels are clang's, and the column says that.
command -v arm-none-eabi-g++ >/dev/null || ports=("${ports[@]/, GCC|/, clang|}")
missed=()
first_arch=
library_needs="no OS: 4 C functions (\`memcpy\`, \`memmove\`, \`memset\`, \`strlen\`) and an allocator"

echo "| what | target | code | data | bss | needs to run |"
echo "|---|---|---|---|---|---|"
for entry in "${ports[@]}"; do
    IFS='|' read -r port arch kernel kernel_needs <<<"$entry"
    status=0
    "$top/scripts/bare-build.sh" "$port" --probe >/dev/null || status=$?
    if [ $status -eq 77 ]; then
        echo "not measured: $port: no cross compiler (clang and ld.lld) for the kernel"
        continue
    fi
    "$top/scripts/bare-build.sh" "$port" "$work/$port" >/dev/null
    needs=${first_arch:+as on $first_arch}
    library=$(size_of "$work/$port/libkorvel.a")
    row "korvel library" "$arch" "$library" "${needs:-$library_needs}"
    case $port in
    cortex-m3 | stm32)
        # Menus, windows, boxes and line input: the library less the dialogs
        # of dialogs.h, which a program links only when it calls them.
        read -r code data bss <<<"$library"
        read -r dcode ddata dbss <<<"$(members_size "$work/$port/libkorvel.a" 'dialog_*' field_edit)"
        core="$((code - dcode)) $((data - ddata)) $((bss - dbss))"
        row "korvel library less the dialogs" "$arch" "$core" "the same"
        if [ "$port" = cortex-m3 ]; then
            read -r code data bss <<<"$core"
            [ "$code" -le 12288 ] || missed+=("the library's code on the Cortex-M3: $code bytes, over 12 KiB")
            [ $((data + bss)) -le 2048 ] ||
                missed+=("the library's static RAM on the Cortex-M3: $((data + bss)) bytes, over 2 KiB")
        fi
        ;;
    esac
    row "korvel library + demo" "$arch" "$(size_of "$work/$port/libkorvel.a" "$work/$port/libkorvel_bare_demo.a")" "the same"
    row "$kernel" "$arch" "$(llvm-size "$work/$port/korvel.elf" | awk 'NR == 2 { print $1, $2, $3 }')" "$kernel_needs"
    if [ "$arch" = rv32imc ]; then
        # What each dialog adds to a program that calls it (a static link
        # takes only the members it needs), and all of them.
        lib=$work/$port/libkorvel.a
        row "input box" "$arch" "$(members_size "$lib" dialog_input field_edit dialog_send)" \
            "with the field editor, which the form shares"
        row "form" "$arch" "$(members_size "$lib" dialog_form field_edit dialog_send)" "the same"
        row "check list" "$arch" "$(members_size "$lib" dialog_checklist dialog_list)" \
            "with the lines' box and keys, which the radio list shares"
        row "radio list" "$arch" "$(members_size "$lib" dialog_radiolist dialog_list)" "the same"
        row "gauge" "$arch" "$(members_size "$lib" dialog_gauge dialog_send)" "with the sending of changed cells"
        row "text viewer" "$arch" "$(members_size "$lib" dialog_textview dialog_send)" "the same"
        row "all the dialogs" "$arch" "$(members_size "$lib" 'dialog_*' field_edit)" "the library"
    fi
    first_arch=${first_arch:-$arch}
done

cmake -S "$top" -B "$work/linux" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/linux" --target korvel_core korvel_app >/dev/null
needs=${first_arch:+as on $first_arch}
row "korvel library" "x86-64" "$(size_of "$work/linux/src/core/libkorvel.a")" "${needs:-$library_needs}"
row "korvel library + demo" "x86-64" "$(size_of "$work/linux/src/core/libkorvel.a" "$work/linux/demo/libkorvel_app.a")" "the same"

# ncurses as a program gets it: the loader's copies of the two libraries.
ncurses=()
for lib in libncursesw.so.6 libtinfo.so.6; do
    # awk reads to the end: leaving early would end ldconfig with SIGPIPE under pipefail.
    path=$(/sbin/ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64/ && path == "" { path = $NF } END { print path }')
    [ -z "$path" ] || ncurses+=("$(realpath "$path")")
done
if [ ${#ncurses[@]} -eq 2 ]; then
    row "libncursesw + libtinfo" "x86-64" "$(size_of "${ncurses[@]}")" "a POSIX system, libc, a terminfo database"
else
    echo "not measured: ncurses: libncursesw.so.6 and libtinfo.so.6 are not both installed"
fi

# walk PORT: the serial walk of the tests on a board in QEMU; prints the
# heap peak and (where the board measures it) the stack peak of its
# closing line, "HEAP STACK".
walk() {
    python3 - "$top/tests/ports" "$1" "$work/$1/korvel.elf" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
import bare_machine as bm
import serial_test
m = bm.on_com1(sys.argv[2], sys.argv[3])
try:
    m.quiet(at_least=3000)  # the first desktop, before the first key
    for key in serial_test.WALK + [serial_test.CONFIRM]:
        m.send(key)
        m.quiet(settle=0.3)
    m.exit_status()
    m.pump()
    peak = re.search(rb"heap peak ([0-9]+) bytes(?:, stack peak ([0-9]+) bytes)?", bytes(m.received))
    print(peak.group(1).decode(), (peak.group(2) or b"-").decode())
finally:
    m.close()
PY
}

if command -v qemu-system-riscv32 >/dev/null && [ -f "$work/riscv-virt/korvel.elf" ]; then
    read -r heap _ <<<"$(walk riscv-virt)"
    echo "demo peak heap over the serial walk: $heap bytes"
else
    echo "not measured: the demo's peak heap: no qemu-system-riscv32 or no RISC-V kernel"
fi

# The demo on the microcontrollers: flash (code and the data's first
# values), RAM as linked (data, bss: the heap's arena and the stack
# included), the static part of it (RAM less the arena and the stack), and
# what the walk took of the heap and the stack.
echo
echo "| the demo on | flash | RAM | static RAM | heap peak | stack peak |"
echo "|---|---|---|---|---|---|"
for entry in "cortex-m3|lm3s6965evb (Cortex-M3)|12288" "stm32|netduinoplus2 (STM32F405)|12288"; do
    IFS='|' read -r port board arena <<<"$entry"
    if [ ! -f "$work/$port/korvel.elf" ] || ! command -v qemu-system-arm >/dev/null; then
        echo "not measured: the demo on $board: no kernel or no qemu-system-arm"
        continue
    fi
    read -r text data bss <<<"$(llvm-size "$work/$port/korvel.elf" | awk 'NR == 2 { print $1, $2, $3 }')"
    stack=$((0x$(llvm-readelf -S "$work/$port/korvel.elf" | awk '{ for (i = 1; i < NF; i++) if ($i == ".stack") print $(i + 4) }')))
    read -r heap stack_peak <<<"$(walk "$port")"
    flash=$((text + data)) ram=$((data + bss))
    printf '| %s | %s | %s | %s | %s | %s |\n' "$board" "$(grouped $flash)" "$(grouped $ram)" \
        "$(grouped $((ram - arena - stack)))" "$(grouped "$heap")" "$(grouped "$stack_peak")"
    if [ "$port" = cortex-m3 ]; then
        [ $flash -le 32768 ] || missed+=("the demo's flash on the lm3s6965evb: $flash bytes, over 32 KiB")
        [ $ram -le 24576 ] || missed+=("the demo's RAM on the lm3s6965evb: $ram bytes, over 24 KiB")
    fi
done

for m in "${missed[@]}"; do
    echo "target missed: $m"
done
[ ${#missed[@]} -eq 0 ]
