#!/usr/bin/env bash
# Builds everything and passes every test: the optimised build (unit, harness, page and
# end-to-end tests), then the AddressSanitizer + UndefinedBehaviorSanitizer build (unit and
# harness tests), then each fuzz target for a short bounded time, then the Windows build under
# Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -LE 'page|e2e'

bash scripts/test-fuzz.sh
bash scripts/test-windows.sh
