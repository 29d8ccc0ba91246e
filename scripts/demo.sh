#!/usr/bin/env bash
# Builds the demonstration program and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages cmake:cmake g++:g++ ninja:ninja-build

# Quiet when all goes well; the build's own output when it does not.
quietly() {
    local out
    if ! out=$("$@" 2>&1); then
        printf '%s\n' "$out" >&2
        exit 1
    fi
}
# The demo needs none of the test or benchmark libraries.
testing=OFF
[ -f build/CMakeCache.txt ] && grep -q '^BUILD_TESTING:BOOL=ON' build/CMakeCache.txt && testing=ON
if [ -x build/demo/korvel ]; then
    echo "Bringing the demo in build/ up to date..."
else
    echo "Building the demo in build/ (the first build takes a while)..."
fi
quietly cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing -DUI_BENCH=$testing
quietly cmake --build build --target korvel
exec build/demo/korvel
