#!/usr/bin/env bash
# Footprint of the library alone and of the demonstration program, built for
# size (-Os): code (text, read-only data included), data and bss, for the
# bare ports' builds (i386, rv32imc) and, for comparison, x86-64 Linux beside
# the installed shared libraries of ncurses (libncursesw and libtinfo, as the
# dynamic loader finds them); then the demonstration's peak heap (the most
# bytes its allocation table held at once) over the serial walk of the
# tests, on the RISC-V board in QEMU. The table is the README's, row for
# row (tests/docs/doc_figures.py compares the two); what cannot be measured
# here (no cross compiler, no ncurses, no QEMU) is said on a line of its own.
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
)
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
    row "korvel library" "$arch" "$(size_of "$work/$port/libkorvel.a")" "${needs:-$library_needs}"
    row "korvel library + demo" "$arch" "$(size_of "$work/$port/libkorvel.a" "$work/$port/libkorvel_bare_demo.a")" "the same"
    row "$kernel" "$arch" "$(llvm-size "$work/$port/korvel.elf" | awk 'NR == 2 { print $1, $2, $3 }')" "$kernel_needs"
    if [ "$arch" = rv32imc ]; then
        # What each dialog adds to a program that calls it (a static link
        # takes only the members it needs), and all of them.
        lib=$work/$port/libkorvel.a
        row "input box" "$arch" "$(members_size "$lib" dialog_input field_edit dialog_send)" \
            "with the field editor, which the form shares"
        row "form" "$arch" "$(members_size "$lib" dialog_form field_edit dialog_send)" "the same"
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

if command -v qemu-system-riscv32 >/dev/null && [ -f "$work/riscv-virt/korvel.elf" ]; then
    python3 - "$top/tests/ports" "$work/riscv-virt/korvel.elf" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
import bare_machine as bm
import serial_test
m = bm.Machine("qemu-system-riscv32", ["-machine", "virt", "-bios", "none", "-kernel", sys.argv[2]],
               serial=True, monitor=False)
try:
    m.quiet()
    for key in serial_test.WALK + [serial_test.CONFIRM]:
        m.send(key)
        m.quiet(settle=0.3)
    m.exit_status()
    m.pump()
    peak = re.search(rb"heap peak ([0-9]+) bytes", bytes(m.received))
    print("demo peak heap over the serial walk: %s bytes" % peak.group(1).decode())
finally:
    m.close()
PY
else
    echo "not measured: the demo's peak heap: no qemu-system-riscv32 or no RISC-V kernel"
fi
