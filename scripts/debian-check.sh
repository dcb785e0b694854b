#!/usr/bin/env bash
# Tries varnel as a new user of another Debian release would: in a root file system
# made from Debian's packages (debootstrap, minbase), on a fresh clone of this
# checkout's HEAD (uncommitted changes are not in it), it runs the README's test
# command (the set-up, then the plain, Noto and sanitized passes) with the release's
# GCC and Qt, then builds the library, the tests and the gallery with the release's
# clang. Either build fails on a compiler warning in the project's own sources or a
# warning of CMake's.
#
#   sudo bash scripts/debian-check.sh            # Debian 13 "trixie": Qt 6.8, GCC 14, clang 19
#   sudo bash scripts/debian-check.sh bookworm   # Debian 12: Qt 6.4, GCC 12, clang 14
#   sudo bash scripts/debian-check.sh forky      # Debian testing: Qt 6.11, GCC 16, clang 21
#
# Needs root (debootstrap, chroot, mounts) on a Debian host and the network. Not part
# of .ci/run: the first run downloads the release with the packages the set-up
# installs (about 350 MB; 5 GB on disk with the builds) and takes about 25 minutes
# on 8 cores. The root file system is kept for the next run in
# $VARNEL_ROOTFS_DIR (default ~/.cache/varnel-rootfs/<release>); delete that folder
# to start from a bare release again. The release comes from the mirror of the Debian
# archive that the machine's own apt sources name (scripts/debian-mirror.sh), or from
# $VARNEL_DEBIAN_MIRROR where that is set. A mirror that is a dated snapshot may
# serve a release whose Release file is past its Valid-Until date by this machine's
# clock: apt is then told not to check that date, and the check says so.
set -euo pipefail

suite=${1:-trixie}
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/debian-mirror.sh"
rootfs=${VARNEL_ROOTFS_DIR:-$HOME/.cache/varnel-rootfs/$suite}
jobs=${JOBS:-$(nproc)}
start=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
  echo "debian-check: run as root (debootstrap, chroot and mounts need it)" >&2
  exit 2
fi
say() { echo "debian-check [$(($(date +%s) - start)) s]: $*"; }

# Before anything is downloaded or made: where no mirror is known, nothing is.
if [ -n "${VARNEL_DEBIAN_MIRROR:-}" ]; then
  mirror=$VARNEL_DEBIAN_MIRROR
  from="VARNEL_DEBIAN_MIRROR"
else
  mirror=$(debian_mirror) || exit 1
  from="this machine's apt sources; VARNEL_DEBIAN_MIRROR chooses another"
fi
say "Debian $suite from $mirror ($from)"

if ! command -v debootstrap >/dev/null 2>&1; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; }
fi

if [ ! -f "$rootfs/.varnel-bootstrapped" ]; then
  say "making a $suite root file system in $rootfs"
  # Never through a mount left behind by an interrupted run: /dev is bound in there.
  if findmnt -rn -o TARGET | grep -q "^$rootfs/"; then
    echo "debian-check: something is still mounted in $rootfs; unmount it first" >&2
    exit 1
  fi
  rm -rf --one-file-system "$rootfs"
  mkdir -p "$rootfs"
  # A release newer than this machine's debootstrap is made as unstable is: every
  # release since Debian 8 is made by the same script.
  script=()
  if [ ! -e "/usr/share/debootstrap/scripts/$suite" ]; then
    say "this machine's debootstrap does not know $suite: making it as sid is made"
    script=(/usr/share/debootstrap/scripts/sid)
  fi
  debootstrap --variant=minbase "$suite" "$rootfs" "$mirror" "${script[@]}" >"$rootfs.debootstrap.log" 2>&1 \
    || { tail -20 "$rootfs.debootstrap.log" >&2; exit 1; }
  touch "$rootfs/.varnel-bootstrapped"
fi
# A root file system kept from an earlier run fetches from this run's mirror too, and
# from no other.
rm -f "$rootfs"/etc/apt/sources.list.d/*.list "$rootfs"/etc/apt/sources.list.d/*.sources
echo "deb $mirror $suite main" >"$rootfs/etc/apt/sources.list"

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
}
trap cleanup EXIT
mount_in() {
  local target="$rootfs$1"
  shift
  mountpoint -q "$target" && return
  mount "$@" "$target"
  mounted+=("$target")
}
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts

# The network as the host has it: its name servers, and the certificate authorities
# it trusts beyond Debian's (a proxy's, for npm's registry).
cp -L /etc/resolv.conf "$rootfs/etc/resolv.conf"
mkdir -p "$rootfs/usr/local/share/ca-certificates"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$rootfs/usr/local/share/ca-certificates/"
fi

in_root() {
  chroot "$rootfs" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin JOBS="$jobs" "$@"
}

# A dated snapshot of the archive serves Release files whose Valid-Until has passed
# by this machine's clock, which apt refuses; the packages themselves are still
# checked against the release's signed lists.
valid_until_conf="$rootfs/etc/apt/apt.conf.d/99varnel-valid-until"
rm -f "$valid_until_conf"
update_log="$rootfs/work/apt-update.log"
mkdir -p "$rootfs/work"
if ! in_root apt-get update -qq >"$update_log" 2>&1 || grep -q 'is expired' "$update_log"; then
  if grep -q 'is expired' "$update_log"; then
    say "the mirror's Release file for $suite is past its Valid-Until date by this machine's clock" \
      "($(grep -m1 -o 'invalid since [^)]*' "$update_log")): apt in the root file system does not check that date" \
      "(Acquire::Check-Valid-Until \"false\")"
    echo 'Acquire::Check-Valid-Until "false";' >"$valid_until_conf"
    in_root apt-get update -qq
  else
    cat "$update_log" >&2
    say "FAILED: apt-get update in the root file system"
    exit 1
  fi
fi

say "installing git, certificates and clang in the root file system"
in_root bash -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends git ca-certificates clang >/dev/null
  update-ca-certificates >/dev/null'

say "cloning $(git -C "$repo" rev-parse --short HEAD) into /work/varnel"
rm -rf "$rootfs/work/varnel"
mkdir -p "$rootfs/work"
git clone -q --no-hardlinks "$repo" "$rootfs/work/varnel"

# Warnings in the project's own sources and build files fail the check; tree-sitter's
# are its own.
check_warnings() {
  local log=$1 what=$2 found
  found=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: warning:|^CMake (Deprecation )?Warning' "$log" | grep -v 'node_modules/' \
    | sort -u || true)
  if [ -n "$found" ]; then
    echo "$found" >&2
    say "FAILED: $what printed $(echo "$found" | wc -l) warnings"
    exit 1
  fi
}

# Each pass ends in CTest's summary; a pass that ran too few tests has lost some.
check_passes() {
  local log=$1 counts
  counts=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
  if [ "$(echo "$counts" | grep -c .)" -ne 3 ]; then
    say "FAILED: the test command ran $(echo "$counts" | grep -c .) passes, not 3"
    exit 1
  fi
  say "the passes ran $(echo $counts | sed 's/ / + /g') tests"
}

say "the README's test command: set-up, plain, Noto and sanitized passes (GCC)"
log="$rootfs/work/gcc.log"
if ! in_root bash -c 'cd /work/varnel && bash scripts/test.sh' 2>&1 | tee "$log"; then
  say "FAILED: the test command on $suite"
  exit 1
fi
check_passes "$log"
check_warnings "$log" "the GCC builds"

say "building everything with clang"
log="$rootfs/work/clang.log"
if ! in_root bash -c 'cd /work/varnel && CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja \
      -DVARNEL_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0 -DNDEBUG" >/dev/null \
    && cmake --build build-clang -j"$JOBS"' 2>&1 | tee "$log"; then
  say "FAILED: the clang build on $suite"
  exit 1
fi
check_warnings "$log" "the clang build"

say "passed on $suite (Qt $(in_root dpkg-query -W -f="\${Version}" qt6-base-dev), \
$(in_root sh -c 'g++ --version | head -1'), $(in_root sh -c 'clang++ --version | head -1'))"
