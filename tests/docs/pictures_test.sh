#!/usr/bin/env bash
# The pictures of the documents are what the build's programs draw now:
# scripts/pictures.sh into a temporary directory, every file the same bytes
# as its copy in docs/pictures/, and no picture there that it no longer makes.
# Usage: pictures_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pictures.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
regenerate="regenerate them with ./scripts/pictures.sh $BUILD and commit docs/pictures/"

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
