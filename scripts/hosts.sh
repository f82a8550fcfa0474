#!/bin/bash
# The Pd hosts the suite runs against besides Debian's packaged one, built
# from the release's source archive in the shared folder beside the project
# (read-only in CI). Sourced by test.sh (after deps.sh, with $top set); run
# as a command, it builds both hosts the suite uses into build-hosts/.

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  top=$(cd "$(dirname "$0")/.." && pwd)
  . "$top/scripts/deps.sh"
  qplot_need $qplot_host_packages
fi

qplot_host_release=0.56-5
qplot_host_archive="$top/../shared/hosts/pure-data-$qplot_host_release.tar.xz"
qplot_host_root="$top/build-hosts"
# Pd's own version number for the release, as the host reports it
qplot_host_version=$(echo "$qplot_host_release" | tr - .)

# The upstream version of Debian's packaged Pd ("0.53.1" of "0.53.1+ds-3").
qplot_debian_pd_version() {
  dpkg-query -W -f='${Version}' puredata-core | sed 's/^[0-9]*://; s/[+~-].*//'
}

# qplot_build_host DIR [MAKE ARGUMENTS...]: the release unpacked into DIR and
# its DIR/bin/pd built, with DIR/tcl its own GUI Tcl. Skipped while DIR/bin/pd
# is there and newer than the archive.
qplot_build_host() {
  local dir=$1
  shift
  if [ ! -f "$qplot_host_archive" ]; then
    echo "no host source archive at $qplot_host_archive" >&2
    echo "(it belongs in the shared folder beside the project: ../shared/hosts/)" >&2
    return 1
  fi
  if [ -x "$dir/bin/pd" ] && [ "$dir/bin/pd" -nt "$qplot_host_archive" ]; then
    echo "host $dir: up to date"
    return 0
  fi
  echo "host $dir: building Pd $qplot_host_release $*"
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xJf "$qplot_host_archive" -C "$dir" --strip-components=1
  if ! make -C "$dir/src" -f makefile.gnu -j"$(nproc)" pd "$@" >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "building the host in $dir failed (log: $dir/build.log)" >&2
    rm -f "$dir/bin/pd"
    return 1
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  qplot_build_host "$qplot_host_root/pure-data-$qplot_host_release"
  qplot_build_host "$qplot_host_root/pure-data-$qplot_host_release-double" MORECFLAGS=-DPD_FLOATSIZE=64
fi
