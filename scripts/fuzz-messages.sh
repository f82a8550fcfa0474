#!/bin/bash
# The long run of the message fuzzer: seeded message sequences against the
# plotter in the real pd and Tk GUI, every step checked against the model.
#
#   scripts/fuzz-messages.sh [--seconds N] [--seed S] [--messages M]
#                            [--steps-per-seed K] [--shrink SECONDS]
#                            [--plain | --sanitized]
#
# Runs the plain plug-in and then the one built with AddressSanitizer and
# UBSan (or only the one named), each for the time given (default 600 s) or
# until M messages (default 100000) have run, and prints the seeds, the
# messages run, model mismatches, Tcl errors and sanitizer reports. A
# failing seed is shrunk to a short sequence printed as C++ for a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages

builds="plain sanitized"
args=()
seconds=600
while [ $# -gt 0 ]; do
  case "$1" in
    --plain) builds="plain" ;;
    --sanitized) builds="sanitized" ;;
    --seconds) seconds="$2"; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs" --target message_fuzz
if [[ " $builds " == *" sanitized "* ]]; then
  cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQPLOT_SANITIZE=ON -DQPLOT_TESTS=OFF >/dev/null
  cmake --build "$top/build-asan" -j "$jobs"
fi

status=0
for b in $builds; do
  echo "== message fuzzer, $b plug-in"
  if [ "$b" = plain ]; then
    qplot_with_display "$top/build/tests/message_fuzz" --seconds "$seconds" "${args[@]}" || status=1
  else
    asan=$(gcc -print-file-name=libasan.so)
    ubsan=$(gcc -print-file-name=libubsan.so)
    QPLOT_PLUGIN_DIR="$top/build-asan/src" \
    QPLOT_PD_PRELOAD="$asan:$ubsan" \
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" \
    UBSAN_OPTIONS="print_stacktrace=1" \
      qplot_with_display "$top/build/tests/message_fuzz" --seconds "$seconds" "${args[@]}" || status=1
  fi
done
exit $status
