#!/usr/bin/env bash
# Every combination of the build's switches configures: BUILD_TESTING,
# KORVEL_FUZZ, KORVEL_SANITIZE and KORVEL_BENCH, with clang (which the fuzz
# targets need), each in a build directory of its own; and the switches'
# names before 0.3 are still taken, with a deprecation message.
# Usage: options_test.sh SOURCE_DIR
set -euo pipefail
SRC=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvel-options.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v clang++ >/dev/null || fail "clang++ is needed to configure the fuzz targets"
export CC=clang CXX=clang++

n=0
for testing in ON OFF; do
    for fuzz in ON OFF; do
        for sanitize in ON OFF; do
            for bench in ON OFF; do
                n=$((n + 1))
                what="BUILD_TESTING=$testing KORVEL_FUZZ=$fuzz KORVEL_SANITIZE=$sanitize KORVEL_BENCH=$bench"
                cmake -S "$SRC" -B "$WORK/b$n" -DBUILD_TESTING=$testing -DKORVEL_FUZZ=$fuzz \
                    -DKORVEL_SANITIZE=$sanitize -DKORVEL_BENCH=$bench > "$WORK/log" 2>&1 ||
                    { cat "$WORK/log" >&2; fail "$what does not configure"; }
                # What was asked for is what gets built.
                has() { grep -rq -- "$1" "$WORK/b$n/CMakeFiles/TargetDirectories.txt"; }
                [ $fuzz = ON ] && { has /tests/fuzz/ || fail "$what: no fuzz targets"; }
                [ $fuzz = OFF ] && has /tests/fuzz/ && fail "$what: fuzz targets"
                if [ $bench = ON ] && [ $sanitize = OFF ]; then
                    has /bench/ || fail "$what: no benchmarks"
                else
                    has /bench/ && fail "$what: benchmarks"
                fi
                [ $testing = ON ] && { has /tests/linux/ || fail "$what: no tests"; }
                [ $testing = OFF ] && has /tests/linux/ && fail "$what: tests"
                rm -rf "$WORK/b$n"
            done
        done
    done
done

cmake -S "$SRC" -B "$WORK/old" -DBUILD_TESTING=OFF -DUI_WERROR=ON -DUI_BENCH=OFF > "$WORK/log" 2>&1 ||
    { cat "$WORK/log" >&2; fail "the old switch names do not configure"; }
grep -q 'UI_WERROR is now KORVEL_WERROR' "$WORK/log" || fail "no deprecation message for UI_WERROR"
grep -qx 'KORVEL_WERROR:BOOL=ON' "$WORK/old/CMakeCache.txt" || fail "UI_WERROR=ON did not become KORVEL_WERROR=ON"
echo "PASS: $n combinations configure"
