#!/bin/bash
# Builds the libFuzzer targets of the pure pieces (creation arguments, the
# row tests and colour rules, the identifier-word writer, the number writer,
# the point store and its queries)
# with clang, and runs each for SECONDS (default 300), starting from the committed seeds in
# fuzz/corpus. New inputs collect in build-fuzz/corpus; a failing input is
# saved as build-fuzz/crash-TARGET-* and fails the command.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_fuzz_packages

seconds=${1:-300}
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQPLOT_TESTS=OFF -DQPLOT_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target fuzz_args fuzz_rows fuzz_tcl_word fuzz_number fuzz_store

status=0
summary=""
for target in args rows tcl_word number store; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/fuzz_$target.log"
  dict=()
  [ -f "$top/fuzz/$target.dict" ] && dict=(-dict="$top/fuzz/$target.dict")
  echo "-- fuzz_$target for ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
       -artifact_prefix="$build/crash-$target-" "$corpus" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    grep -v '^#' "$log" | tail -40 >&2
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  summary="$summary  fuzz_$target: $result, ${runs:-?} runs in ${secs:-?} s\n"
done
printf "%b" "$summary"
exit $status
