#!/bin/bash
# Runs the ARM Linux plug-ins in real ARM hosts: Pd 0.56-5 built for that
# architecture with Debian's cross compiler (scripts/hosts.sh), once with
# 32-bit and once with 64-bit floats, each run under qemu's user-mode
# emulator and driven by the suite's host tests (ctest label "host") over
# -guiport, with that host's own pd-gui Tcl in a real Tk on this machine.
# The plug-ins are those of the platform's archive that scripts/package.sh
# packs (run first), unzipped as a user would; the suite's test-only
# objects are cross-built beside them.
#   arm-host.sh arm64|armv7 [CTEST ARGUMENTS...]
# Where the cross compilers or qemu cannot be installed, it says so in one
# line and exits with 77.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cpu=${1:?arm64 or armv7}
shift
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages $qplot_host_packages $qplot_package_packages
case "$cpu" in
  arm64) cross=aarch64-linux-gnu qemu=qemu-aarch64-static packages=$qplot_arm64_packages ;;
  armv7) cross=arm-linux-gnueabihf qemu=qemu-arm-static packages=$qplot_armv7_packages ;;
  *) echo "unknown CPU $cpu (arm64, armv7)" >&2; exit 1 ;;
esac
if ! (qplot_need $packages); then
  echo "Linux $cpu host run skipped: the cross compilers and qemu ($packages) cannot be installed here"
  exit 77
fi
. "$top/scripts/hosts.sh"

jobs=$(nproc)
host=$qplot_host_root/pure-data-$qplot_host_release-$cpu
host64=$qplot_host_root/pure-data-$qplot_host_release-$cpu-double
qplot_build_arm_host "$host" "$cross"
qplot_build_arm_host "$host64" "$cross" MORECFLAGS=-DPD_FLOATSIZE=64
for pd in "$host/bin/pd" "$host64/bin/pd"; do
  machine=$(readelf -h "$pd" | sed -n 's/^ *Machine: *//p')
  case "$cpu:$machine" in
    arm64:AArch64 | armv7:ARM) ;;
    *) echo "$pd is built for $machine, not $cpu" >&2; exit 1 ;;
  esac
done

log=$qplot_host_root/$cpu-package.log
echo "release archive (scripts/package.sh linux-$cpu, log in $log)"
if ! bash "$top/scripts/package.sh" "linux-$cpu" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  exit 1
fi
dek=$(ls "$top"/build-dist/quarn.plotter\[v*\]\(Linux-$cpu-32\)*.dek)
home=$qplot_host_root/$cpu-home
rm -rf "$home"
mkdir -p "$home"
unzip -q "$dek" -d "$home"

probes=$qplot_host_root/$cpu-probes
cmake -S "$top" -B "$probes" --toolchain "$top/cmake/linux-$cpu.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQPLOT_DOUBLE=ON -DQPLOT_PROBES=ON >/dev/null
cmake --build "$probes" -j "$jobs" --target bindprobe zoomprobe colourstandin \
  bindprobe_double zoomprobe_double colourstandin_double >/dev/null

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs"

# run TREE FLOATSIZE: the host tests against the host in TREE
run() {
  local tree=$1 floatsize=$2
  shift 2
  echo
  echo "== host $tree/bin/pd under $qemu: Pd $qplot_host_version, $floatsize-bit floats, $cpu"
  echo "   plug-in from $dek"
  (cd "$top/build" &&
    env QPLOT_PD="$top/tests/arm/pd-qemu.sh" QPLOT_ARM_PD="$tree/bin/pd" QPLOT_QEMU="$qemu" \
      QPLOT_ARM_ROOT="/usr/$cross" QPLOT_GUIDIR="$tree/tcl" QPLOT_PLUGIN_DIR="$home/quarn.plotter" \
      QPLOT_PROBE_DIR="$probes/tests/probe" QPLOT_HOST_CPU="$cpu" \
      QPLOT_HOST_VERSION="$qplot_host_version" QPLOT_HOST_FLOATSIZE="$floatsize" \
      ctest -j "$((2 * jobs))" --output-on-failure --timeout 300 -L '^host$' "$@")
}

status=0
qplot_with_display run "$host" 32 "$@" || status=1
qplot_with_display run "$host64" 64 "$@" || status=1
exit $status
