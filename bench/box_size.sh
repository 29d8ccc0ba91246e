#!/usr/bin/env bash
# The size of korvel-box beside whiptail's: the program built for size
# (-Os, unused sections dropped) with libkorvel, libkorvel_linux and the C++
# runtime linked in, against whiptail with the shared libraries it loads
# besides the C library (newt, S-Lang, popt), as the dynamic loader finds
# them; `size`, bytes, code including read-only data. Prints the README's
# table and the target (korvel-box's code under a tenth of theirs; exits 1
# when missed); whiptail missing is said on a line of its own.
# Usage: bench/box_size.sh [work dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$top/build-box-size}
mkdir -p "$work"

grouped() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\| \)/\1 \2\3/' -e 'ta' <<<"$1"; }
row() { printf '| %s | %s | %s | %s |\n' "$1" "$(grouped "$2")" "$(grouped "$3")" "$(grouped "$4")"; }

cmake -S "$top" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=MinSizeRel \
    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections" "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections" >/dev/null
cmake --build "$work" --target korvel-box -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" >/dev/null
# The program must need no shared library of korvel's nor the C++ runtime's.
if ldd "$work/box/korvel-box" | grep -E 'libstdc\+\+|libgcc_s|korvel' >/dev/null; then
    echo "korvel-box loads a shared C++ runtime or korvel library" >&2
    exit 1
fi
read -r text data bss < <(size "$work/box/korvel-box" | awk 'NR == 2 { print $1, $2, $3 }')

echo "| what | code | data | bss |"
echo "|---|---|---|---|"
row "korvel-box, libkorvel and libkorvel_linux linked in (-Os)" "$text" "$data" "$bss"
wt=$(command -v whiptail || true)
if [ -z "$wt" ]; then
    echo "not measured: whiptail: not installed"
    exit 0
fi
files=("$wt")
while read -r lib; do
    files+=("$lib")
done < <(ldd "$wt" | awk '$3 ~ /^\// { print $3 }' | grep -v -E '/lib(c|m)\.so')
t=0 d=0 b=0
for f in "${files[@]}"; do
    real=$(readlink -f "$f")
    read -r ft fd fb < <(size "$real" | awk 'NR == 2 { print $1, $2, $3 }')
    row "$(basename "$real")" "$ft" "$fd" "$fb"
    t=$((t + ft)) d=$((d + fd)) b=$((b + fb))
done
row "whiptail with its libraries" "$t" "$d" "$b"
printf '| korvel-box against them | %s.%s %% | | |\n' $((text * 100 / t)) $(((text * 1000 / t) % 10))
# The target: korvel-box's code under a tenth of theirs.
if [ $((text * 10)) -lt "$t" ]; then
    echo "under a tenth of whiptail's code: ok"
else
    echo "under a tenth of whiptail's code: MISSED"
    exit 1
fi
