#!/usr/bin/env bash
# run_bare.sh PORT KERNEL TEST [ARGS...]: runs a QEMU test of a bare kernel. A
# kernel that was not built is a skip only when the cross compiler is absent
# (the build said so); with it present, the build must have made it.
set -euo pipefail
port=$1 kernel=$2 test=$3
shift 3
if [ ! -f "$kernel" ]; then
    status=0
    "$(dirname "$0")/../../scripts/bare-build.sh" "$port" --probe >/dev/null || status=$?
    if [ $status -eq 77 ]; then
        echo "SKIP: no cross compiler for the kernel"
        exit 77
    fi
    echo "FAIL: $kernel was not built" >&2
    exit 1
fi
case $test in
serial_test.py | idle_test.py | sensor_test.py) exec python3 "$(dirname "$0")/$test" "$port" "$kernel" "$@" ;;
*) exec python3 "$(dirname "$0")/$test" "$kernel" "$@" ;;
esac
