#!/usr/bin/env bash
# The Debian check's mirror lookup on sample machines: each folder of debian-mirror/
# holds an etc/ as a machine has it and, in "expected", the mirror the lookup must
# print, or "error: <words>" where it must fail with those words and the variable
# that overrides it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/debian-mirror.sh"

err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT
failed=0
for machine in "$here"/debian-mirror/*/; do
  machine=${machine%/}
  name=${machine##*/}
  expected=$(cat "$machine/expected")
  out=$(debian_mirror "$machine" 2>"$err_file")
  rc=$?
  err=$(cat "$err_file")
  if [[ $expected == error:* ]]; then
    words=${expected#error: }
    if [ $rc -eq 0 ] || [ -n "$out" ] || [[ $err != *"$words"* ]] || [[ $err != *VARNEL_DEBIAN_MIRROR* ]]; then
      echo "FAIL $name: expected a failure saying '$words' and naming VARNEL_DEBIAN_MIRROR;" \
        "got exit $rc, output '$out', message '$err'"
      failed=1
      continue
    fi
  elif [ $rc -ne 0 ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: expected '$expected'; got exit $rc, output '$out', message '$err'"
    failed=1
    continue
  fi
  echo "PASS $name"
done
exit $failed
