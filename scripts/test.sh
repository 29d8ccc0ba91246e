#!/usr/bin/env bash
# Builds everything and runs every test, then the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the protocol decoders'
# fuzz targets. Each stage's output goes to its log in build/logs/: a line
# names the stage as it starts, another says how it went as it ends (with the
# failing tests and the end of their output when it failed); then one line
# sums up the stages and the time, and the last one counts for CI:
# "summary: N passed, N failed".
# Every configure states each option the stage relies on: a build directory
# configured otherwise before (./scripts/demo.sh leaves the benchmarks out of
# build/) is set back.
# JOBS: parallel jobs for the builds and ctest (default: the number of cores).
# FUZZ_SECONDS: how long each fuzz target runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages cmake:cmake g++:g++ ninja:ninja-build make:make pkg-config:pkg-config \
    libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libncurses-dev locales \
    tmux:tmux socat:socat picocom:picocom man:man-db telnet:inetutils-telnet strace:strace \
    ss:iproute2 systemd-socket-activate:systemd systemd-analyze:systemd iconv:libc-bin \
    python3:python3 nc.traditional:netcat-traditional clang++:clang libclang-rt-14-dev \
    ld.lld:lld llvm-readelf:llvm llvm-nm:llvm qemu-system-i386:qemu-system-x86 qemu-system-riscv32:qemu-system-misc \
    qemu-system-arm:qemu-system-arm arm-none-eabi-g++:gcc-arm-none-eabi whiptail:whiptail dialog:dialog

jobs=${JOBS:-$(nproc)}
logs=build/logs
mkdir -p "$logs"
started=$SECONDS
passed_all=0
failed_all=0
stages=()

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# stage_line NAME PASSED SKIPPED FAILED SECONDS: the stage's line, and its
# part of the totals.
stage_line() {
    local name=$1 passed=$2 skipped=$3 failed=$4 secs=$5 what
    what="$passed passed"
    [ "$skipped" -eq 0 ] || what+=", $skipped skipped"
    what+=", $failed failed"
    echo "$name: $what in $(duration "$secs")"
    passed_all=$((passed_all + passed))
    failed_all=$((failed_all + failed))
    local brief="$name $passed passed"
    [ "$skipped" -eq 0 ] || brief+=", $skipped skipped"
    [ "$failed" -eq 0 ] || brief+=", $failed FAILED"
    stages+=("$brief")
}

# tail_of LOG: the end of a log, indented, for a stage that failed.
tail_of() { tail -n "${2:-40}" "$1" | sed 's/^/    /'; }

# test_output DIR TEST: the output of one test of the last ctest run in DIR.
test_output() {
    awk -v name="$2" '
        /^[0-9]+\/[0-9]+ Test: / { on = (substr($0, index($0, "Test: ") + 6) == name); out = 0; next }
        on && /^<end of output>$/ { on = 0 }
        on && out { print }
        on && /^----------/ { out = 1 }' "$1/Testing/Temporary/LastTest.log"
}

# ctest_stage NAME DIR [VAR=VALUE...] -- CONFIGURE ARGUMENTS...: configure,
# build and run the tests of one build directory, with the variables set for
# ctest.
ctest_stage() {
    local name=$1 dir=$2 log=$logs/$1.log t0=$SECONDS env=()
    shift 2
    echo "== $name: build and tests in $dir/, log $log"
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    if ! { cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"; } > "$log" 2>&1; then
        stage_line "$name" 0 0 1 $((SECONDS - t0))
        echo "  the build failed; the end of its log:"
        tail_of "$log"
        return
    fi
    local status=0
    env "${env[@]}" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" >> "$log" 2>&1 ||
        status=$?
    local total failed skipped
    read -r failed total < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' \
        "$log") || true
    if [ -z "${total:-}" ]; then
        stage_line "$name" 0 0 1 $((SECONDS - t0))
        echo "  ctest ended (status $status) without a count; the end of its log:"
        tail_of "$log"
        return
    fi
    skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -c '(Skipped)$' || true)
    # ctest's status and its count must agree: a failure it does not count
    # is still one.
    [ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
    stage_line "$name" $((total - failed - skipped)) "$skipped" "$failed" $((SECONDS - t0))
    [ "$failed" -gt 0 ] || return 0
    local tests t
    mapfile -t tests < <(sed -n '/^The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$log")
    echo "  failed: ${tests[*]:-(see the log)}"
    for t in "${tests[@]}"; do
        echo "  --- $t, the end of its output:"
        test_output "$dir" "$t" | tail -n 30 | sed 's/^/    /'
    done
}

ctest_stage plain build -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DKORVEL_TESTS=ON -DKORVEL_DEMO=ON -DKORVEL_BENCH=ON -DKORVEL_INSTALL=ON -DKORVEL_WERROR=ON \
    -DKORVEL_SANITIZE=OFF -DKORVEL_FUZZ=OFF

ctest_stage sanitizers build-san ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 -- -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DKORVEL_TESTS=ON -DKORVEL_DEMO=ON -DKORVEL_BENCH=OFF -DKORVEL_INSTALL=ON -DKORVEL_WERROR=ON \
    -DKORVEL_SANITIZE=ON -DKORVEL_FUZZ=OFF

# The protocol decoders' fuzz targets, each for a bounded time.
fuzz_stage() {
    local log=$logs/fuzz.log t0=$SECONDS status=0 ran
    echo "== fuzz: each target for ${FUZZ_SECONDS:-20} s in build-fuzz/, log $log"
    { cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER="$(command -v clang)" \
        -DCMAKE_CXX_COMPILER="$(command -v clang++)" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKORVEL_TESTS=OFF -DKORVEL_DEMO=OFF \
        -DKORVEL_BENCH=OFF -DKORVEL_INSTALL=OFF -DKORVEL_WERROR=ON -DKORVEL_SANITIZE=OFF -DKORVEL_FUZZ=ON &&
        cmake --build build-fuzz -j "$jobs"; } > "$log" 2>&1 || status=$?
    if [ $status -ne 0 ]; then
        stage_line fuzz 0 0 1 $((SECONDS - t0))
        echo "  the build failed; the end of its log:"
        tail_of "$log"
        return
    fi
    tests/fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-20}" >> "$log" 2>&1 || status=$?
    ran=$(grep -c '^== .* for [0-9]*s$' "$log" || true)
    if [ $status -eq 0 ]; then
        stage_line fuzz "$ran" 0 0 $((SECONDS - t0))
    else
        # run.sh stops at the target that failed, the last one it started.
        stage_line fuzz $((ran > 0 ? ran - 1 : 0)) 0 1 $((SECONDS - t0))
        echo "  the end of its log:"
        tail_of "$log" 60
    fi
}
fuzz_stage

outcome="all passed"
[ $failed_all -eq 0 ] || outcome="$failed_all FAILED"
summary=$(printf '%s; ' "${stages[@]}")
echo "${summary}${outcome} in $(duration $((SECONDS - started)))"
echo "summary: $passed_all passed, $failed_all failed"
[ $failed_all -eq 0 ]
