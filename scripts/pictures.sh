#!/usr/bin/env bash
# Draws every picture of docs/pictures/ from the real programs of a build
# (configured with the tests, which builds the picture tool and the scenes):
# each program runs on a pty of 80 x 24 in a UTF-8 locale, gets its keys,
# and its screen is written as SVG. The same build gives the same bytes.
# Usage: scripts/pictures.sh [BUILD_DIR [OUTPUT_DIR]]   (build, docs/pictures)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:-$ROOT/build}")
OUT=${2:-$ROOT/docs/pictures}
S=$BUILD/docs/scenes
for tool in "$S/picture" "$S/scenes" "$S/c_menu" "$S/cpp_picklist" "$S/clock" "$S/devsetup" "$S/libfixed_time.so" \
    "$BUILD/demo/korvel"; do
    if [ ! -e "$tool" ]; then
        echo "pictures.sh: $tool is missing; build first:" >&2
        echo "  cmake -S . -B build -G Ninja -DBUILD_TESTING=ON && cmake --build build" >&2
        exit 1
    fi
done
mkdir -p "$OUT"

# picture NAME STEP... -- PROGRAM ARG...: NAME.svg; the steps as picture takes them.
picture() {
    local name=$1
    shift
    "$S/picture" --env UI_CHARSET=utf8 --out "$OUT/$name.svg" "$@"
}

down50=$(printf '\\e[B%.0s' $(seq 50))

picture demo --wait "Selection?" --keys '1\r' --wait "[ Main Menu ]" -- "$BUILD/demo/korvel"
picture c_menu --wait "[ C menu ]" -- "$S/c_menu"
picture line_input --cursor --wait "[ C menu ]" --keys 'n\r' --wait "[ Your name ]" \
    --keys 'Ada Lovelace' --wait "Ada Lovelace" -- "$S/c_menu"
picture cpp_picklist --wait "[ C++ menu ]" --keys '\r' --wait "[ Fruit ]" -- "$S/cpp_picklist"
picture dialogs --wait "[ C++ menu ]" --keys 'q\r' --wait "Do you really want to quit?" -- "$S/cpp_picklist"
# The lists, the gauge and the text viewer (docs/scenes/dialog_scenes.c).
[ -x "$S/dialog_scenes" ] || { echo "pictures.sh: $S/dialog_scenes is missing; build first" >&2; exit 1; }
picture check_list --cursor --wait "[ Services to start ]" --keys '\e[B\e[B' --wait ">[X] httpd" \
    -- "$S/dialog_scenes" check_list
picture gauge --wait " 58% " -- "$S/dialog_scenes" gauge
picture text_viewer --wait " 100% " -- "$S/dialog_scenes" text_viewer
# The real clock example with time() fixed at 12:34:56 UTC by a preloaded
# library; a sanitizer runtime linked into it need not come first.
picture clock --env "LD_PRELOAD=$S/libfixed_time.so" \
    --env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    --wait "12:34:56" -- "$S/clock"
picture attributes --wait "With Colormode 0" -- "$S/scenes" attributes
picture long_menu --wait "[ 100 lines ]" --keys "$down50" --wait " Line 51 " -- "$S/scenes" long_menu
picture utf8 --wait "Grüße" -- "$S/scenes" utf8
# The device set-up example's form with an address its check refuses, and
# its input box.
picture form --cursor --wait "[ Device set-up ]" --keys 'n\r' --wait "[ Network ]" --keys '\t\x7f\x7f\x7f\t' \
    --wait "Enter it as" -- "$S/devsetup"
picture input_box --cursor --wait "[ Device set-up ]" --keys 'd\r' --wait "[ Device ]" --keys '\x7f\x7f-7' \
    --wait "lab-bench-7" -- "$S/devsetup"
