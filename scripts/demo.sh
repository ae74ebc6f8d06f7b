#!/usr/bin/env bash
# Builds the program and starts it on a demo sandbox (see make-demo-sandbox.sh), so the whole
# collection can be seen working on a machine without Zantrel. Without a display it runs under
# Xvfb and saves a screenshot once the page is up.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target caseloom

sandbox=$(bash scripts/make-demo-sandbox.sh "${CASELOOM_DEMO_DIR:-${TMPDIR:-/tmp}/caseloom-demo}")
# shellcheck disable=SC1091
source "$sandbox/env.sh"
echo "Demo sandbox: $sandbox (support folders appear in $HOME/Desktop)"

program="$PWD/build/release/caseloom"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi
echo "No display: running under Xvfb; a screenshot goes to $sandbox/screenshot.png; Ctrl-C ends."
exec xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    "$1" & pid=$!
    sleep 4 && import -window root "$2" && echo "Screenshot: $2"
    wait $pid' _ "$program" "$sandbox/screenshot.png"
