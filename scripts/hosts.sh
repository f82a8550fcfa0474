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
# qplot_unpack_host DIR PROGRAM WHAT: the release unpacked afresh into DIR,
# to build DIR/PROGRAM from; status 1 when DIR/PROGRAM is there and newer
# than the archive (nothing to build), 2 when there is no archive.
qplot_unpack_host() {
  local dir=$1 program=$2 what=$3
  if [ ! -f "$qplot_host_archive" ]; then
    echo "no host source archive at $qplot_host_archive" >&2
    echo "(it belongs in the shared folder beside the project: ../shared/hosts/)" >&2
    return 2
  fi
  if [ -f "$dir/$program" ] && [ "$dir/$program" -nt "$qplot_host_archive" ]; then
    echo "host $dir: up to date"
    return 1
  fi
  echo "host $dir: building Pd $qplot_host_release $what"
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xJf "$qplot_host_archive" -C "$dir" --strip-components=1
}

qplot_build_host() {
  local dir=$1 status=0
  shift
  qplot_unpack_host "$dir" bin/pd "$*" || status=$?
  [ $status = 1 ] && return 0
  [ $status = 0 ] || return 1
  if ! make -C "$dir/src" -f makefile.gnu -j"$(nproc)" pd "$@" >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "building the host in $dir failed (log: $dir/build.log)" >&2
    rm -f "$dir/bin/pd"
    return 1
  fi
}

# qplot_build_windows_host DIR: the release unpacked into DIR and built for
# 64-bit Windows with Debian's MinGW-w64 and the host's own makefile.mingw:
# DIR/bin/pd.com (the console program) beside DIR/bin/pd.dll, DIR/src/pd.a
# the import library of pd.dll, DIR/tcl its GUI Tcl. The source archive
# holds no PortAudio, PortMidi or ASIO: the build takes the dummy audio and
# MIDI back ends (the tests run with -nosound -nomidi). pd.dll is made
# before pd.com, which links against its import library (the makefile lets
# a parallel make race the two). Skipped while DIR/bin/pd.com is there and
# newer than the archive.
qplot_build_windows_host() {
  local dir=$1 mingw=x86_64-w64-mingw32 status=0
  qplot_unpack_host "$dir" bin/pd.com "for Windows" || status=$?
  [ $status = 1 ] && return 0
  [ $status = 0 ] || return 1
  local vars=(CC=$mingw-gcc-win32 CXX=$mingw-g++-win32 WINDRES=$mingw-windres
    "STRIP=$mingw-strip --strip-unneeded -R .note -R .comment"
    "ARCH_CFLAGS=-DPD -DPD_INTERNAL -DWINVER=0x0502 -DUSEAPI_DUMMY -mms-bitfields"
    PASRC= ASIOSRC= PMSRC= 'OBJC=$(OBJ) s_audio_dummy.o s_midi_dummy.o'
    # win32 threads: the host's pthread calls come from the static winpthread
    "LIBS=-lm -lws2_32 -lwinmm -lole32 -Wl,-Bstatic -lpthread -Wl,-Bdynamic -static-libgcc -static-libstdc++")
  if ! { make -C "$dir/src" -f makefile.mingw -j"$(nproc)" "${vars[@]}" ../bin/pd.dll &&
         make -C "$dir/src" -f makefile.mingw "${vars[@]}" ../bin/pd.com; } >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "building the Windows host in $dir failed (log: $dir/build.log)" >&2
    rm -f "$dir/bin/pd.com"
    return 1
  fi
}

# qplot_build_arm_host DIR CROSS [MAKE ARGUMENTS...]: the release unpacked
# into DIR and its DIR/bin/pd built for ARM Linux with Debian's cross
# compiler CROSS-gcc (aarch64-linux-gnu, arm-linux-gnueabihf), to run under
# qemu-user with that architecture's libraries (/usr/CROSS); DIR/tcl its GUI
# Tcl, for the GUI of this machine. No ALSA or OSS: the build takes the
# dummy audio back end (the tests run with -nosound -nomidi). Skipped while
# DIR/bin/pd is there and newer than the archive.
qplot_build_arm_host() {
  local dir=$1 cross=$2 status=0
  shift 2
  qplot_unpack_host "$dir" bin/pd "for $cross $*" || status=$?
  [ $status = 1 ] && return 0
  [ $status = 0 ] || return 1
  if ! make -C "$dir/src" -f makefile.gnu -j"$(nproc)" pd CC="$cross-gcc" ALSA=false OSS=false \
      "$@" >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "building the $cross host in $dir failed (log: $dir/build.log)" >&2
    rm -f "$dir/bin/pd"
    return 1
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  qplot_build_host "$qplot_host_root/pure-data-$qplot_host_release"
  qplot_build_host "$qplot_host_root/pure-data-$qplot_host_release-double" MORECFLAGS=-DPD_FLOATSIZE=64
fi
