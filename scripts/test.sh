#!/usr/bin/env bash
# Builds everything and runs every test, then the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages cmake:cmake g++:g++ ninja:ninja-build make:make pkg-config:pkg-config \
    libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libncurses-dev locales \
    tmux:tmux socat:socat picocom:picocom man:man-db telnet:inetutils-telnet strace:strace \
    ss:iproute2 systemd-socket-activate:systemd systemd-analyze:systemd iconv:libc-bin \
    python3:python3 nc.traditional:netcat-traditional clang++:clang libclang-rt-14-dev \
    ld.lld:lld llvm-readelf:llvm llvm-nm:llvm qemu-system-i386:qemu-system-x86 qemu-system-riscv32:qemu-system-misc \
    qemu-system-arm:qemu-system-arm arm-none-eabi-g++:gcc-arm-none-eabi

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKORVEL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKORVEL_WERROR=ON \
    -DKORVEL_SANITIZE=ON -DKORVEL_BENCH=OFF
cmake --build build-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-san --output-on-failure -j "$jobs"

# The protocol decoders' fuzz targets, each for a bounded time.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON \
    -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF -DKORVEL_DEMO=OFF -DKORVEL_BENCH=OFF -DKORVEL_INSTALL=OFF
cmake --build build-fuzz -j "$jobs"
tests/fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-20}"
