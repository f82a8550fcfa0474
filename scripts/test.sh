#!/bin/bash
# Builds the plug-in (plain, its twin for hosts with 64-bit floats, and one
# with AddressSanitizer and UBSan) and the Pd hosts, then runs every test in
# the real pd with a real Tk GUI (that pd's own pd-gui Tcl), once per host
# and build:
#   Debian's packaged Pd 0.53.1            plain and sanitized plug-in
#   Pd 0.56-5, built from its source       plain and sanitized plug-in
#   Pd 0.56-5 built with 64-bit floats     the 64-bit plug-in
# Last, it builds the release plug-ins of every platform (Linux on amd64,
# arm64 and armv7, Windows, macOS on Apple silicon and Intel), checks what
# they link against and packs them (scripts/package.sh), runs the Windows
# one in Pd 0.56-5 built for Windows, under wine (scripts/windows-host.sh),
# and the ARM ones in Pd 0.56-5 built for ARM, under qemu, with the host
# tests (scripts/arm-host.sh). Every run goes on after a failure; the
# summary comes last, a line per run, and the script fails if any run
# failed. A run whose toolchain cannot be installed here says so and counts
# as skipped, not passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages $qplot_host_packages
. "$top/scripts/hosts.sh"

jobs=$(nproc)
# the host tests mostly wait for pd and the GUI: twice as many as cores
test_jobs=$((2 * jobs))
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQPLOT_SANITIZE=ON \
  -DQPLOT_TESTS=OFF -DQPLOT_DOUBLE=OFF >/dev/null
cmake --build "$top/build-asan" -j "$jobs"

host=$qplot_host_root/pure-data-$qplot_host_release
host64=$qplot_host_root/pure-data-$qplot_host_release-double
qplot_build_host "$host"
qplot_build_host "$host64" MORECFLAGS=-DPD_FLOATSIZE=64
debian_version=$(qplot_debian_pd_version)

asan=$(gcc -print-file-name=libasan.so)
ubsan=$(gcc -print-file-name=libubsan.so)
sanitized=(QPLOT_PLUGIN_DIR="$top/build-asan/src" QPLOT_PD_PRELOAD="$asan:$ubsan"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1)

summary=()
failed=0

# suite TITLE PD GUIDIR VERSION FLOATSIZE [VAR=VALUE...] [-- CTEST ARGUMENTS...]
# Runs the suite of build/ against that host; the test session checks that
# the pd it runs reports VERSION and FLOATSIZE.
suite() {
  local title=$1 pd=$2 guidir=$3 version=$4 floatsize=$5
  shift 5
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  echo
  echo "== $title"
  echo "   host $pd: Pd $version, $floatsize-bit floats, GUI Tcl $guidir"
  echo "   plug-in from ${plugin_dir:-$top/build/src}"
  if (cd "$top/build" &&
      env QPLOT_PD="$pd" QPLOT_GUIDIR="$guidir" QPLOT_HOST_VERSION="$version" \
        QPLOT_HOST_FLOATSIZE="$floatsize" "${vars[@]}" \
        ctest -j "$test_jobs" --output-on-failure --timeout 120 "$@"); then
    summary+=("passed  $title")
  else
    summary+=("FAILED  $title")
    failed=1
  fi
}

all_suites() {
  plugin_dir=
  suite "Debian's Pd $debian_version, plain plug-in" \
    /usr/bin/pd /usr/lib/puredata/tcl "$debian_version" 32
  suite "Pd $qplot_host_release, plain plug-in" \
    "$host/bin/pd" "$host/tcl" "$qplot_host_version" 32
  suite "Pd $qplot_host_release with 64-bit floats, 64-bit plug-in" \
    "$host64/bin/pd" "$host64/tcl" "$qplot_host_version" 64
  plugin_dir=$top/build-asan/src
  suite "Debian's Pd $debian_version, sanitized plug-in" \
    /usr/bin/pd /usr/lib/puredata/tcl "$debian_version" 32 "${sanitized[@]}" -- -LE plain-only
  suite "Pd $qplot_host_release, sanitized plug-in" \
    "$host/bin/pd" "$host/tcl" "$qplot_host_version" 32 "${sanitized[@]}" -- -LE plain-only
}

qplot_with_display all_suites


# step TITLE COMMAND...: one more step of the run, counted in the summary;
# a command that exits with 77 could not run here (its toolchain cannot be
# installed) and is counted as skipped.
step() {
  local title=$1 status=0
  shift
  echo
  echo "== $title"
  "$@" || status=$?
  case $status in
    0) summary+=("passed  $title") ;;
    77) summary+=("skipped $title") ;;
    *) summary+=("FAILED  $title"); failed=1 ;;
  esac
}

step "release plug-ins for Linux and Windows, and their archives" \
  bash "$top/scripts/package.sh" linux windows
step "macOS arm64 and x86_64: the fat plug-ins, their Mach-O tables, and their archive" \
  bash "$top/scripts/package.sh" macos
step "the Windows plug-in in Pd $qplot_host_release for Windows, under wine" \
  bash "$top/scripts/windows-host.sh"
step "Linux arm64: the plug-ins, their archive, and the host tests in Pd $qplot_host_release for arm64 under qemu" \
  bash "$top/scripts/arm-host.sh" arm64
step "Linux armv7: the plug-ins, their archive, and the host tests in Pd $qplot_host_release for armv7 under qemu" \
  bash "$top/scripts/arm-host.sh" armv7
# a representative part of the suite (the heavy scale, fault and fuzz runs
# left out), pd under valgrind's memcheck, Debian's host, plain plug-in
step "host tests with pd under valgrind's memcheck" bash "$top/scripts/memcheck.sh" \
  -R '^((Creation|Drawing|Teardown|Load|Messages|Widget|Pointer|EditMode|Settings|Saving|Dialog|Help|Picking|PickingNames)\.|Hidden\.[^/]*/ClosedWhileEdited_)'
step "fuzzing the pure pieces" bash "$top/scripts/fuzz.sh" "${QPLOT_FUZZ_SECONDS:-20}"

echo
echo "== summary"
passed=0 failures=0 skipped=0
for line in "${summary[@]}"; do
  echo "   $line"
  case "$line" in
    passed*) passed=$((passed + 1)) ;;
    skipped*) skipped=$((skipped + 1)) ;;
    *) failures=$((failures + 1)) ;;
  esac
done
echo "runs: $passed passed, $failures failed, $skipped skipped"
exit $failed
