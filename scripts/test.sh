#!/bin/bash
# Builds the plug-in twice (plain, and with AddressSanitizer and UBSan), then
# runs every test against each build in the real pd with a real Tk GUI;
# last, builds the release plug-ins (Windows too), checks what they link
# against and packs them (scripts/package.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages

jobs=$(nproc)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQPLOT_SANITIZE=ON -DQPLOT_TESTS=OFF >/dev/null
cmake --build "$top/build-asan" -j "$jobs"

run_suite() {
  (cd "$top/build" && ctest -j "$jobs" --output-on-failure --timeout 120 "$@")
}

echo "== tests with the plain plug-in"
qplot_with_display run_suite

echo "== tests with the sanitized plug-in"
asan=$(gcc -print-file-name=libasan.so)
ubsan=$(gcc -print-file-name=libubsan.so)
QPLOT_PLUGIN_DIR="$top/build-asan/src" \
QPLOT_PD_PRELOAD="$asan:$ubsan" \
ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" \
UBSAN_OPTIONS="print_stacktrace=1" \
  qplot_with_display run_suite -LE plain-only

echo "== release plug-ins for Linux and Windows, and their archives"
bash "$top/scripts/package.sh"
