#!/usr/bin/env bash
# The Windows cross build configured before scripts/install-windows-deps.sh has filled its prefix
# stops with the command to run, not with the first library it cannot find.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/deps"

status=0
check() { # description, expected text, cmake arguments...
  local description=$1 expected=$2 output
  shift 2
  if output=$(cmake -S "$source_dir" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-toolchain.cmake" "$@" 2>&1); then
    echo "FAIL: $description: configuring succeeded"; status=1
  elif ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAIL: $description: no \"$expected\" in:"; echo "$output"; status=1
  else
    echo "ok: $description"
  fi
  rm -rf "$work/build"
}
check "an empty prefix" "bash scripts/install-windows-deps.sh $work/deps" -DCASELOOM_WINDOWS_DEPS="$work/deps"
check "no prefix" "CASELOOM_WINDOWS_DEPS is not set"
exit $status
