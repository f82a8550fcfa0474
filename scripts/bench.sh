#!/bin/bash
# Builds the plug-in and the benchmark, then measures loading, redrawing and
# updating many points in the real pd and a real Tk GUI, beside the Tk floor
# and Pd's own data structures (arguments: point counts, default
# 1000 10000 100000).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target bench
qplot_with_display "$top/build/bench/bench" "$@"
