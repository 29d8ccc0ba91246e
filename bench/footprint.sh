#!/usr/bin/env bash
# Footprint of the library alone and of the demonstration program, built for
# size (-Os): code (text, read-only data included), data and bss, for the
# bare i386 and rv32imc builds and, for comparison, x86-64 Linux beside the
# installed shared libraries of ncurses (libncursesw and libtinfo, as the
# dynamic loader finds them; left out when they are not there); then the
# demonstration's peak heap (the most bytes its allocation table held at
# once) over the serial walk of the tests, on the RISC-V board in QEMU.
# Usage: bench/footprint.sh [work dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$top/build-footprint}
mkdir -p "$work"

# size_of FILE...: "text data bss", summed over the files (archives too).
size_of() { llvm-size -t "$@" | awk '/\(TOTALS\)/ { t += $1; d += $2; b += $3 } END { print t, d, b }'; }
row() { printf '%-24s %-10s %8s %8s %8s\n' "$1" "$2" $3; }

printf '%-24s %-10s %8s %8s %8s\n' what target code data bss
for port in pc riscv-virt; do
    status=0
    "$top/scripts/bare-build.sh" "$port" --probe >/dev/null || status=$?
    if [ $status -eq 77 ]; then
        echo "$port: no cross compiler (clang and ld.lld) for the kernel"
        continue
    fi
    "$top/scripts/bare-build.sh" "$port" "$work/$port" >/dev/null
    arch=$([ "$port" = pc ] && echo i386 || echo rv32imc)
    row "library" "$arch" "$(size_of "$work/$port/libkorvel.a")"
    row "library + demo" "$arch" "$(size_of "$work/$port/libkorvel.a" "$work/$port/libkorvel_bare_demo.a")"
    row "whole kernel" "$arch" "$(llvm-size "$work/$port/korvel.elf" | awk 'NR == 2 { print $1, $2, $3 }')"
done

cmake -S "$top" -B "$work/linux" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/linux" --target korvel_core korvel_app >/dev/null
row "library" "x86-64" "$(size_of "$work/linux/src/core/libkorvel.a")"
row "library + demo" "x86-64" "$(size_of "$work/linux/src/core/libkorvel.a" "$work/linux/demo/libkorvel_app.a")"

# ncurses as a program gets it: the loader's copies of the two libraries.
ncurses=()
for lib in libncursesw.so.6 libtinfo.so.6; do
    # awk reads to the end: leaving early would end ldconfig with SIGPIPE under pipefail.
    path=$(/sbin/ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64/ && path == "" { path = $NF } END { print path }')
    [ -z "$path" ] || ncurses+=("$(realpath "$path")")
done
if [ ${#ncurses[@]} -eq 2 ]; then
    row "ncursesw + tinfo (.so)" "x86-64" "$(size_of "${ncurses[@]}")"
else
    echo "ncurses: libncursesw.so.6 and libtinfo.so.6 are not both installed"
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
fi
