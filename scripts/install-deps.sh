#!/usr/bin/env bash
# Installs the Debian packages of the named groups (all but "art" when none is named):
#   run       building and running the program (the demo, and the stand-ins it starts)
#   tests     the tests and the benchmarks of the dev build
#   sanitize  the sanitizer and fuzz builds
#   windows   the Windows cross build and Wine
#   art       the tools that redraw the committed pictures and fonts (icons/, tools/page_art/)
# Idempotent: when everything is present it only checks and returns.
#
#   install-deps.sh [GROUP...]
#   install-deps.sh --list GROUP...    prints the groups' packages instead, one a line
set -euo pipefail

declare -A groups=(
  [run]="build-essential cmake ninja-build pkg-config
    nlohmann-json3-dev libasio-dev libbrotli-dev libssl-dev libpng-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev libegl-dev
    xvfb xauth imagemagick dbus-x11 python3"
  [tests]="libgtest-dev libgmock-dev libbenchmark-dev brotli openssl
    libxext-dev libxdamage-dev x11-utils xdotool tesseract-ocr
    webkit2gtk-driver nodejs tzdata"
  [sanitize]="clang-16 libclang-rt-16-dev llvm-16"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 icoutils googletest"
  [art]="chromium python3-pil imagemagick nodejs"
)

list=""
[ "${1:-}" != --list ] || { list=1; shift; }
[ $# -gt 0 ] || set -- run tests sanitize windows
wanted=()
for group in "$@"; do
  [ -n "${groups[$group]:-}" ] || { echo "install-deps.sh: no group \"$group\" (${!groups[*]})" >&2; exit 2; }
  read -ra listed -d '' <<<"${groups[$group]}" || true  # all lines (read stops at the end)
  wanted+=("${listed[@]}")
done
mapfile -t packages < <(printf '%s\n' "${wanted[@]}" | sort -u)
[ -z "$list" ] || { printf '%s\n' "${packages[@]}"; exit 0; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
install() {
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}

# One query for all: the packages it reports as installed are done.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/^installed //p')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  install "${missing[@]}"
fi

# Debian's nodejs comes without npm, which Debian packages on its own; a Node.js from elsewhere
# brings its npm along and conflicts with Debian's. So Debian's npm is added only afterwards,
# for a nodejs that lacks it.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then
  echo "Installing: npm (the installed nodejs $(dpkg-query -W -f='${Version}' nodejs) has none)"
  install npm || {
    echo "npm is missing, and Debian's npm does not fit the installed nodejs: install the npm of that Node.js" >&2
    exit 1
  }
fi
