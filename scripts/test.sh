#!/usr/bin/env bash
# Installs what is missing, builds varnel with its tests and runs them headless,
# twice: plainly into $BUILD_DIR (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer into $ASAN_BUILD_DIR (build-asan/). The plain suite
# runs a second time with Noto's families as the default fonts.
# Arguments name the passes to run, in order (plain, noto, sanitized); without
# any, all three run. The noto pass runs the plain build's tests.
set -euo pipefail
passes=("$@")
[ ${#passes[@]} -gt 0 ] || passes=(plain noto sanitized)
for pass in "${passes[@]}"; do
  case $pass in
    plain | noto | sanitized) ;;
    *) echo "test.sh: unknown pass '$pass' (plain, noto, sanitized)" >&2; exit 2 ;;
  esac
done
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

for pass in "${passes[@]}"; do
  case $pass in
    plain) build_and_test "$BUILD_DIR" -DVARNEL_SANITIZE=OFF ;;
    # Desktops have other default fonts than DejaVu (a Debian desktop's sans-serif is
    # Noto Sans, taller and of other widths): the plain suite again with Noto's
    # families as the defaults (tests/fonts/noto.conf.in), so that a test or a widget
    # that takes the metrics of the machine's font for granted fails here too.
    noto)
      if [ ! -f "$BUILD_DIR/tests/noto.conf" ]; then
        echo "test.sh: the noto pass runs the plain build's tests; run the plain pass first" >&2
        exit 2
      fi
      FONTCONFIG_FILE="$(cd "$BUILD_DIR" && pwd)/tests/noto.conf" \
        ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS"
      ;;
    sanitized) build_and_test "$ASAN_BUILD_DIR" -DVARNEL_SANITIZE=ON ;;
  esac
done
