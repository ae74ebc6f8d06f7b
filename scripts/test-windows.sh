#!/usr/bin/env bash
# The Windows x86-64 build: cross-built with mingw-w64 and tested under Wine, in the Wine prefix
# of its build folder. Installs what it needs first (scripts/install-windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-windows-deps.sh build/windows-deps

jobs=$(nproc)
# The generators run on this machine: those of the dev build when there is one (brought up to
# date first), else the Windows build makes its own host build.
host_build=
if [[ -f build/dev/build.ninja ]]; then
  cmake --build build/dev -j "$jobs" --target caseloom-gen-assets caseloom-gen-context
  host_build=$PWD/build/dev
fi
cmake --preset windows -DCASELOOM_HOST_BUILD="$host_build"
cmake --build --preset windows -j "$jobs"

# The emulator line of cmake/mingw-toolchain.cmake, for the Wine started here.
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
  LC_ALL=C.UTF-8
# A persistent server and one throw-away program boot the prefix and its services once, with
# their streams on /dev/null: otherwise each test starts them anew and ctest waits seconds per
# test for them to let go of its output pipe.
mkdir -p "$WINEPREFIX"
# Exit code 2: a server of this prefix runs already (an earlier run of ours); it serves as well.
wineserver -p || [[ $? -eq 2 ]]
trap 'wineserver -k || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows -j "$jobs"
