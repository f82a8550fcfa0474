#!/bin/bash
# Builds the plain plug-in and runs every host test with pd under
# valgrind's memcheck. Any memory error or leak that valgrind
# reports makes pd exit with status 97 when the test quits it, and the test
# fails, showing valgrind's report among pd's output. Extra arguments go to
# ctest (for example -R Load to run fewer tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages $qplot_memcheck_packages

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs"

memcheck() {
  (cd "$top/build" && ctest -j "$jobs" --output-on-failure -L host "$@")
}
# pd runs many times slower under valgrind: every wait of the tests gets longer
QPLOT_TIMEOUT=${QPLOT_TIMEOUT:-120} \
QPLOT_PD_WRAPPER="valgrind --tool=memcheck --error-exitcode=97 --leak-check=full --num-callers=30 --suppressions=$top/tests/memcheck.supp" \
  qplot_with_display memcheck "$@"
