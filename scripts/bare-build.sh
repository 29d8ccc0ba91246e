#!/usr/bin/env bash
# Builds a bare kernel: scripts/bare-build.sh PORT BUILD_DIR [-DOPTION=VALUE...]
# (PORT: pc, riscv-virt, cortex-m3 or stm32; the options are the ports' CMake options, e.g.
# -DKORVEL_COM_CHARSET=utf8); with --probe instead of BUILD_DIR, only checks
# the tools.
# Exits 77 when this machine has no cross compiler for the port: clang with
# that target and ld.lld.
set -euo pipefail
port=$1
build=$2
shift 2
top=$(cd "$(dirname "$0")/.." && pwd)
case $port in
pc) target=i386-pc-none-elf ;;
riscv-virt) target=riscv32-unknown-elf ;;
cortex-m3) target=thumbv7m-none-eabi ;;
stm32) target=thumbv7em-none-eabi ;;
*) echo "bare-build.sh: the port is pc, riscv-virt, cortex-m3 or stm32, not $port" >&2; exit 2 ;;
esac
for tool in clang clang++ ld.lld llvm-readelf llvm-nm cmake ninja; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'void _start(void) { for (;;) {} }\n' > "$probe/p.c"
if ! clang --target=$target -ffreestanding -nostdlib -fuse-ld=lld -o "$probe/p" "$probe/p.c" 2>"$probe/err"; then
    echo "SKIP: clang cannot build and link for $target:"; cat "$probe/err"
    exit 77
fi
[ "$build" != --probe ] || exit 0
cmake -S "$top/ports" -B "$build" -G Ninja --toolchain "$top/ports/cmake/$port.cmake" -DKORVEL_PORT="$port" \
    -DKORVEL_WERROR=ON "$@" >/dev/null
cmake --build "$build"
# Nothing runs the constructors of static objects here: there must be none.
for file in "$build/korvel.elf" "$build/libkorvel.a"; do
    if llvm-readelf -S "$file" | grep -Eq '\.(init_array|ctors)'; then
        echo "bare-build.sh: $file has static constructors, which no bare start-up runs" >&2
        exit 1
    fi
done
# What the library needs from the port: the allocator's two hooks and four C
# functions (ports/README.md), nothing else.
needs=$(comm -23 \
    <(llvm-nm -u --extern-only "$build/libkorvel.a" | awk '($1 == "U" && NF == 2) { print $2 } (NF == 1 && $1 !~ /:$/) { print $1 }' | sort -u) \
    <(llvm-nm --defined-only --extern-only "$build/libkorvel.a" | awk 'NF == 3 { print $3 }' | sort -u) |
    grep -vxE 'KorvelPortAlloc|KorvelPortFree|memcpy|memmove|memset|strlen' || true)
if [ -n "$needs" ]; then
    echo "bare-build.sh: the library needs what no port is told to provide:" $needs >&2
    exit 1
fi
