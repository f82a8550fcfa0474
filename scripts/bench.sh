#!/bin/bash
# Builds the plug-in and the benchmarks, then times how long the GUI takes
# to draw many points (arguments: point counts).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target walk_bench
qplot_with_display "$top/build/bench/walk_bench" "$@"
