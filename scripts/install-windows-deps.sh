#!/usr/bin/env bash
# Builds into PREFIX the static libraries of the Windows x86-64 cross build that
# Debian ships no mingw build of: GoogleTest/GoogleMock and Brotli. The toolchain
# (mingw-w64), Wine and the sources are Debian's, installed first by
# scripts/install-deps.sh.
#
#   install-windows-deps.sh PREFIX
#
# Runs as root without input. Safe to run again: the libraries are rebuilt only
# when PREFIX lacks a stamp of this recipe. The system's apt configuration is
# left untouched: Brotli's source comes through a private sources list.
set -euo pipefail

prefix_arg=${1:?usage: $0 PREFIX}
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$script_dir/install-deps.sh" run windows
toolchain=$script_dir/../cmake/mingw-toolchain.cmake
# Bump when the build steps below change, so existing prefixes are rebuilt.
recipe=1

mkdir -p "$prefix_arg"
prefix=$(cd "$prefix_arg" && pwd)
stamp=$prefix/.windows-deps-stamp
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
want_stamp="recipe=$recipe googletest=$gtest_version"
if [[ -f $stamp && $(<"$stamp") == "$want_stamp"* ]]; then
  echo "windows deps: $prefix is complete ($(<"$stamp"))"
  exit 0
fi

jobs=$(nproc)
work=$(mktemp -d /tmp/windows-deps.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Only the folders this script fills: PREFIX may hold other things.
rm -rf "${prefix:?}"/{include,lib,share} "$stamp"
mkdir -p "$prefix"/{include,lib/pkgconfig,share/cmake}

# --- GoogleTest + GoogleMock from Debian's source package ------------------
cmake -S /usr/src/googletest -B "$work/gtest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=ON -DBUILD_SHARED_LIBS=OFF
cmake --build "$work/gtest" -j "$jobs"
cmake --install "$work/gtest"
echo "windows deps: googletest done after ${SECONDS}s"

# --- Brotli: Debian's source of the same suite, via a private apt setup -----
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
apt_dir=$work/apt
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/cache/archives/partial
bash "$script_dir/debian-sources.sh" deb-src "$codename" >"$apt_dir/all.list"
# The release suite alone, for mirrors that index but do not serve the
# security suite's source pool.
awk -v c="$codename" '{ for (i = 3; i <= NF; i++) if ($i == c) { print; next } }' \
  "$apt_dir/all.list" >"$apt_dir/release.list"
if [[ ! -s $apt_dir/all.list ]]; then
  echo "windows deps: no apt source for $codename found in /etc/apt" >&2
  exit 1
fi
fetch_source() { # sources list, package
  local private_apt=(
    -o Dir::Etc::SourceList="$1"
    -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    # The private folders belong to root; the _apt sandbox user could not write them.
    -o APT::Sandbox::User=root
  )
  rm -rf "$apt_dir"/lists/*_* "$work/src"
  mkdir -p "$work/src"
  apt-get "${private_apt[@]}" update -q &&
    (cd "$work/src" && apt-get "${private_apt[@]}" source -q "$2")
}
if ! fetch_source "$apt_dir/all.list" brotli; then
  echo "windows deps: retrying with the $codename suite only" >&2
  fetch_source "$apt_dir/release.list" brotli
fi
brotli_src=$(find "$work/src" -maxdepth 1 -type d -name 'brotli-*' | head -n 1)
brotli_dsc=$(find "$work/src" -maxdepth 1 -name 'brotli_*.dsc' | head -n 1)
brotli_version=$(sed -n 's/^Version: //p' "$brotli_dsc")

# A handful of C files: compiling them directly is simpler than taming the
# upstream CMake, which always adds DLLs and the command-line tool.
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-gcc-ar-posix
build_static() { # name, source folders...
  local name=$1 obj=$work/obj/$1 src
  shift
  mkdir -p "$obj"
  for src in "${@/#/$brotli_src/c/}"; do
    find "$src" -maxdepth 1 -name '*.c'
  done | xargs -P "$jobs" -I{} sh -c \
    "$cc -O2 -DNDEBUG -I'$brotli_src/c/include' -c '{}' -o '$obj'/\$(basename '{}' .c).o"
  $ar rcs "$prefix/lib/lib$name.a" "$obj"/*.o
}
build_static brotlicommon common
build_static brotlidec dec
build_static brotlienc enc
cp -r "$brotli_src/c/include/brotli" "$prefix/include/"
echo "windows deps: brotli $brotli_version done after ${SECONDS}s"

brotli_upstream=${brotli_version%%-*}
write_pc() { # name, description, libraries
  # Relative to the .pc file, so the prefix may be moved or restored from a cache.
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $brotli_upstream
Libs: -L\${libdir} $3
Cflags: -I\${includedir}
EOF
}
# Static archives: the common part goes after dec/enc in every link line, and
# CMake's pkg_check_modules does not ask for --static, so list it in Libs.
write_pc libbrotlicommon "Brotli common dictionary library" "-lbrotlicommon"
write_pc libbrotlidec "Brotli decoder library" "-lbrotlidec -lbrotlicommon"
write_pc libbrotlienc "Brotli encoder library" "-lbrotlienc -lbrotlicommon"

# --- Header-only libraries, fenced off from the host's /usr/include ---------
ln -s /usr/include/nlohmann "$prefix/include/nlohmann"
ln -s /usr/include/asio "$prefix/include/asio"
ln -s /usr/include/asio.hpp "$prefix/include/asio.hpp"
# Copied, not linked: the config computes its include folder from its own path.
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

echo "$want_stamp brotli=$brotli_version" >"$stamp"
echo "windows deps: built into $prefix ($(<"$stamp"))"
