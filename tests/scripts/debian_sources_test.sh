#!/usr/bin/env bash
# scripts/debian-sources.sh on a made-up apt configuration: both source forms, options kept,
# other suites, disabled and source-only entries left out, the type asked for.
set -euo pipefail
script="$(cd "$(dirname "$0")/../../scripts" && pwd)/debian-sources.sh"
etc=$(mktemp -d)
trap 'rm -rf "$etc"' EXIT
mkdir -p "$etc/sources.list.d" "$etc/apt.conf.d"
printf 'Dir::Etc "%s/";\n' "$etc" >"$etc/apt.conf"

cat >"$etc/sources.list" <<'LIST'
# a comment
deb http://mirror.test/debian bookworm main contrib
deb [arch=amd64 signed-by=/k.gpg] http://mirror.test/debian bookworm-updates main
deb-src http://mirror.test/debian bookworm main
deb http://other.test/apt nodistro main
deb http://mirror.test/debian trixie main
deb http://mirror.test/debian bookwormish main
LIST
cat >"$etc/sources.list.d/security.list" <<'LIST'
deb http://security.test/debian-security bookworm-security main
LIST
cat >"$etc/sources.list.d/debian.sources" <<'SOURCES'
Types: deb deb-src
URIs: http://one.test/debian http://two.test/debian
Suites: bookworm bookworm-backports
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

# switched off
Types: deb
URIs: http://off.test/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://source-only.test/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://third-party.test/apt
Suites: stable
Components: main
SOURCES

expected='deb http://mirror.test/debian bookworm main contrib
deb [arch=amd64 signed-by=/k.gpg] http://mirror.test/debian bookworm-updates main
deb http://security.test/debian-security bookworm-security main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://one.test/debian bookworm main non-free-firmware
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://one.test/debian bookworm-backports main non-free-firmware
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://two.test/debian bookworm main non-free-firmware
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://two.test/debian bookworm-backports main non-free-firmware'

status=0
check() { # type, expected
  local actual
  actual=$(APT_CONFIG="$etc/apt.conf" bash "$script" "$1" bookworm)
  if [ "$actual" = "$2" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1"; diff <(echo "$2") <(echo "$actual") || true; status=1
  fi
}
check deb "$expected"
check deb-src "${expected//deb /deb-src }"
exit $status
