#!/usr/bin/env bash
# Installs what the page needs to be served: Debian's websockify, and
# xterm.js from the npm registry into contrib/web/node_modules at the
# versions package-lock.json pins (with the tests' @xterm/headless and
# puppeteer-core, which launches Debian's Chromium, never a browser of its
# own). Nothing is fetched when the page is served or opened.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/deps.sh"
ensure_packages websockify:websockify node:nodejs npm:npm socat:socat
cd "$here"
# Quiet when all goes well.
if ! out=$(PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund 2>&1); then
    printf '%s\n' "$out" >&2
    exit 1
fi
echo "contrib/web is ready: node_modules/@xterm/xterm $(node -p 'require("./node_modules/@xterm/xterm/package.json").version')"
