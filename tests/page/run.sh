#!/usr/bin/env bash
# Runs the page's tests in headless Chromium. Installs the npm packages only when node_modules is
# missing or older than the lock file, so a run after the first needs no network.
set -euo pipefail
cd "$(dirname "$0")"

[ -x /usr/bin/chromium ] || { echo "page tests: /usr/bin/chromium is missing (scripts/install-deps.sh)" >&2; exit 1; }

installed=node_modules/.package-lock.json
if [ ! -f "$installed" ] || [ package-lock.json -nt "$installed" ]; then
    npm ci --no-audit --no-fund --prefer-offline
fi

exec node --test ./*.test.mjs
