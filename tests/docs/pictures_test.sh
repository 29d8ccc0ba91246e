#!/usr/bin/env bash
# The picture tool first, on a screen of five cells whose picture is known:
# colours, bold as bright, reverse as swapped, text escaped for XML, the
# cursor. Then the pictures of the documents are what the build's programs
# draw now: scripts/pictures.sh into a temporary directory, every file the
# same bytes as its copy in docs/pictures/, and no picture there that it no
# longer makes.
# Usage: pictures_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pictures.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
regenerate="regenerate them with ./scripts/pictures.sh $BUILD and commit docs/pictures/"

"$BUILD/docs/scenes/picture" --cursor --wait AB --out "$WORK/cells.svg" -- \
    /bin/sh -c 'printf "\033[31;44mAB\033[1;7mC\033[m<&\303\251"; sleep 30'
diff - "$WORK/cells.svg" >&2 <<'SVG' || { echo "FAIL: the picture of five cells is not as expected" >&2; exit 1; }
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="800" height="480" viewBox="0 0 800 480" font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="17">
<rect width="800" height="480" fill="#000000"/>
<g shape-rendering="crispEdges">
<rect x="0" y="0" width="20" height="20" fill="#0000AA"/>
<rect x="20" y="0" width="10" height="20" fill="#FF5555"/>
<rect x="60" y="17" width="10" height="2" fill="#AAAAAA"/>
</g>
<text x="0 10" y="16" fill="#AA0000">AB</text>
<text x="20" y="16" fill="#0000AA" font-weight="bold">C</text>
<text x="30 40 50" y="16" fill="#AAAAAA">&lt;&amp;é</text>
</svg>
SVG

"$SRC/scripts/pictures.sh" "$BUILD" "$WORK/pictures" || { echo "FAIL: scripts/pictures.sh failed" >&2; exit 1; }
failed=0
for made in "$WORK"/pictures/*.svg; do
    name=docs/pictures/$(basename "$made")
    if [ ! -f "$SRC/$name" ]; then
        echo "FAIL: $name is drawn but not in the tree" >&2
        failed=1
    elif ! cmp -s "$made" "$SRC/$name"; then
        echo "FAIL: $name differs from what this build draws:" >&2
        diff "$SRC/$name" "$made" | head -n 10 >&2 || true
        failed=1
    fi
done
for kept in "$SRC"/docs/pictures/*.svg; do
    [ -f "$WORK/pictures/$(basename "$kept")" ] ||
        { echo "FAIL: docs/pictures/$(basename "$kept") is no longer drawn by scripts/pictures.sh" >&2; failed=1; }
done
[ $failed = 0 ] || { echo "The pictures are stale: $regenerate" >&2; exit 1; }
echo "PASS: $(ls "$WORK/pictures" | wc -l) pictures as drawn"
