#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12 with Debian's packages alone: builds a
# clean root with debootstrap from this machine's own Debian mirror, copies a clean clone of a
# branch into it, and runs there `bash scripts/demo.sh` until its screenshot is taken (checked,
# then the demo is stopped), then `bash scripts/test.sh` to the end. Run by hand, as root, on a
# Debian machine; it takes tens of minutes. Prints each step's time; the full output of each
# command goes to ROOT.demo.log and ROOT.test.log.
#
#   test-fresh-debian.sh [ROOT [BRANCH]]    (ROOT, emptied first: /var/tmp/caseloom-debian12;
#                                            BRANCH: the checked-out one)
set -euo pipefail
export LC_ALL=C  # one sort order for the package lists compared here and in the root
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "${1:-}" = --inside ]; then
  # In a private mount and process namespace: the mounts go and every process in the root is
  # ended when this shell exits, however it exits.
  root=$2
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount -t tmpfs shm "$root/dev/shm"
  mount -t tmpfs tmp "$root/tmp"
  # The environment of a root login on the new machine, without input.
  in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb CI=true \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c 'cd /root/caseloom && "$@"' _ "$@" </dev/null
  }
  manual_before=$(in_root apt-mark showmanual)

  start=$SECONDS
  # In a process group of its own (job control), so that all of it can be stopped.
  set -m
  in_root bash scripts/demo.sh >"$root.demo.log" 2>&1 &
  demo=$!
  set +m
  until grep -q '^Screenshot: ' "$root.demo.log"; do
    kill -0 "$demo" 2>/dev/null || { tail -n 40 "$root.demo.log"; echo "FAIL: the demo ended before its screenshot" >&2; exit 1; }
    sleep 2
  done
  echo "demo: screenshot after $((SECONDS - start)) s"
  kill -TERM -- -"$demo"
  wait "$demo" || true
  shot=$root/tmp/caseloom-demo/screenshot.png
  cp "$shot" "$root.screenshot.png"
  # A window whose page did not render is one flat colour; text and emblems bring hundreds.
  read -r size colours < <(in_root convert "${shot#"$root"}" -format '%wx%h %k\n' info:)
  echo "demo: screenshot $size, $colours colours (copied to $root.screenshot.png)"
  if [ "$size" != 1280x900 ] || [ "$colours" -lt 100 ]; then echo "FAIL: the screenshot shows no page" >&2; exit 1; fi
  # Packages that the demo asked for (dependencies are marked automatic) beyond its own group.
  requested=$(comm -13 <(echo "$manual_before" | sort) <(in_root apt-mark showmanual | sort))
  beyond=$(comm -12 <(echo "$requested") <(comm -23 <(in_root bash scripts/install-deps.sh --list tests sanitize windows art) \
    <(in_root bash scripts/install-deps.sh --list run)))
  [ -z "$beyond" ] || { echo "FAIL: the demo installed packages of other groups:" "${beyond//$'\n'/ }" >&2; exit 1; }
  echo "demo: installed $(echo "$requested" | wc -w) packages, none of another group"

  start=$SECONDS
  if in_root bash scripts/test.sh >"$root.test.log" 2>&1; then
    echo "test: passed after $((SECONDS - start)) s"
  else
    tail -n 60 "$root.test.log"
    echo "FAIL: the test command failed after $((SECONDS - start)) s" >&2
    exit 1
  fi
  exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "test-fresh-debian.sh: run as root (debootstrap, mounts, chroot)" >&2; exit 1; }
root=${1:-/var/tmp/caseloom-debian12}
branch=${2:-$(git -C "$repo" rev-parse --abbrev-ref HEAD)}
codename=bookworm

command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
sources=$(bash "$repo/scripts/debian-sources.sh" deb "$codename")
# The mirror of the release suite itself: the URI before it, after the options in brackets.
mirror=$(awk -v c="$codename" '{ i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                               if ($(i + 1) == c) { print $i; exit } }' <<<"$sources")
[ -n "$mirror" ] || { echo "test-fresh-debian.sh: no apt source for $codename in /etc/apt" >&2; exit 1; }

rm -rf "$root"
start=$SECONDS
debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log"; exit 1; }
echo "debootstrap: $codename from $mirror in $((SECONDS - start)) s"
echo "$sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities added on this machine (a proxy's, say), so that the root reaches
# what the machine reaches: Debian's ca-certificates takes them into the store once installed.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
[ -f "$root/etc/hosts" ] || cp /etc/hosts "$root/etc/hosts"
git clone --quiet --branch "$branch" "$repo" "$root/root/caseloom"
echo "clone: $branch at $(git -C "$root/root/caseloom" rev-parse --short HEAD)"

unshare --mount --pid --fork --propagation private bash "${BASH_SOURCE[0]}" --inside "$root"
echo "fresh Debian 12: both commands passed in $SECONDS s"
