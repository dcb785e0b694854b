#!/usr/bin/env bash
# Installs what building, running and testing varnel needs on a Debian machine.
# Safe to run again: it installs only what is missing.
set -euo pipefail

# Debian packages. Add new build or test dependencies here.
PACKAGES=(
  g++ cmake make ninja-build
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev-tools qt6-svg-dev
  qt6-translations-l10n
  libqt6svg6
  libgl-dev
  fonts-dejavu-core fonts-jetbrains-mono
  xvfb xauth libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages, pinned in package.json / package-lock.json at the repository root:
# the tree-sitter core's C sources, the Python grammar's C sources and queries, the
# theme's SVG icon set, and a reference diff that only a benchmark runs. No package
# script is ever run.
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing nodejs npm"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! cmp -s "$root/package-lock.json" "$root/node_modules/.varnel-lock"; then
  echo "setup: installing npm packages"
  (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$root/package-lock.json" "$root/node_modules/.varnel-lock"
fi

# Noto, the default families of a Debian desktop, for the test command's second
# plain pass (tests/fonts/noto.conf.in): the font files of the Debian packages, unpacked
# into tests/fonts/noto and not installed, so that the machine's fonts stay as they
# are. About 13 MB to download, once.
NOTO_PACKAGES=(fonts-noto-core fonts-noto-mono)
noto="$root/tests/fonts/noto"
if [ "$(cat "$noto/.packages" 2>/dev/null)" != "${NOTO_PACKAGES[*]}" ]; then
  echo "setup: unpacking ${NOTO_PACKAGES[*]} into tests/fonts/noto"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  download() { (cd "$work" && apt-get download -qq "${NOTO_PACKAGES[@]}") >"$work/log" 2>&1; }
  if ! download; then
    # No package lists yet, or stale ones.
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    download || { cat "$work/log" >&2; exit 1; }
  fi
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/root"; done
  rm -rf "$noto"
  mkdir -p "$noto"
  find "$work/root/usr/share/fonts" -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' \) \
    -exec mv -t "$noto" {} +
  echo "${NOTO_PACKAGES[*]}" >"$noto/.packages"
fi
