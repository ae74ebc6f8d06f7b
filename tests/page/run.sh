#!/usr/bin/env bash
# Runs the page's tests in WebKitGTK: MiniBrowser driven by WebKitWebDriver under a private Xvfb.
# Installs the npm packages only when node_modules is missing or older than the lock file, so a
# run after the first needs no network.
#
# The small screen keeps its centre, where the pointer starts, inside every test window: with no
# window manager X gives the keyboard focus to the window under the pointer, and a window without
# it never matches :focus-visible. One test file at a time, since windows on one display take the
# focus from each other.
set -euo pipefail
cd "$(dirname "$0")"

command -v WebKitWebDriver >/dev/null || { echo "page tests: WebKitWebDriver is missing (bash scripts/install-deps.sh tests)" >&2; exit 1; }

installed=node_modules/.package-lock.json
if [ ! -f "$installed" ] || [ package-lock.json -nt "$installed" ]; then
    npm ci --no-audit --no-fund --prefer-offline
fi

exec xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" node --test --test-concurrency=1 ./*.test.mjs
