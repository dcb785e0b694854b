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
