#!/usr/bin/env bash
# Installs what is missing, builds varnel with its tests and runs them headless,
# twice: plainly into $BUILD_DIR (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer into $ASAN_BUILD_DIR (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# Ninja starts the tests' sources while the library still links; a folder configured
# earlier with another generator keeps it. Line tables (-g1) are all that sanitizer
# reports and backtraces read, and full debug information nearly doubles the build.
build_and_test() {
  local dir=$1
  shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] || grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    generator=(-G Ninja)
  fi
  cmake -S . -B "$dir" "${generator[@]}" -DVARNEL_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    "$@" >/dev/null
  cmake --build "$dir" -j"$JOBS"
  ctest --test-dir "$dir" --output-on-failure -j"$JOBS"
}

build_and_test "$BUILD_DIR" -DVARNEL_SANITIZE=OFF
build_and_test "$ASAN_BUILD_DIR" -DVARNEL_SANITIZE=ON
