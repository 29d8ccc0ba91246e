#!/usr/bin/env bash
# Builds the demonstration program and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages cmake g++ ninja-build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target korvel >/dev/null
exec build/demo/korvel
