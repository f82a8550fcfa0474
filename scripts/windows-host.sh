#!/bin/bash
# Runs the Windows plug-in in a real Windows Pd: Pd 0.56-5 built for 64-bit
# Windows with MinGW-w64 (scripts/hosts.sh), run as pd.com under Debian's
# wine64 in a wine prefix of its own inside build-hosts/, and driven by
# tests/windows_host_test.cpp over -guiport like every host test. The
# plug-in is the one in the Windows archive that scripts/package.sh packs
# (run first); the test installs it into the prefix's %AppData%\Pd. Where
# wine cannot be installed, it says so in one line and exits with 77.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_test_packages $qplot_host_packages $qplot_package_packages
if ! (qplot_need $qplot_wine_packages); then
  echo "Windows host run skipped: wine ($qplot_wine_packages) cannot be installed here"
  exit 77
fi
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
if [ ! -x "$wine" ]; then
  echo "Windows host run skipped: no wine64 loader after installing $qplot_wine_packages"
  exit 77
fi
. "$top/scripts/hosts.sh"

jobs=$(nproc)
winhost=$qplot_host_root/pure-data-$qplot_host_release-windows
qplot_build_windows_host "$winhost"

echo "release archive (scripts/package.sh windows, log in $qplot_host_root/windows-package.log)"
if ! bash "$top/scripts/package.sh" windows >"$qplot_host_root/windows-package.log" 2>&1; then
  tail -n 40 "$qplot_host_root/windows-package.log" >&2
  exit 1
fi
dek=$(ls "$top"/build-dist/quarn.plotter\[v*\]\(Windows-amd64-32\).dek)

libs=$qplot_host_root/windows-libs
mkdir -p "$libs"
if [ ! "$libs/lowmem.dll" -nt "$top/tests/windows/lowmem.c" ] ||
   [ ! "$libs/lowmem.dll" -nt "$winhost/bin/pd.com" ]; then
  x86_64-w64-mingw32-gcc-win32 -O2 -Wall -shared -o "$libs/lowmem.dll" \
    "$top/tests/windows/lowmem.c" -I"$winhost/src" "$winhost/src/pd.a"
fi

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs" --target windows_host_test

# A prefix of its own, made once (wineboot is the slow part); no Mono or
# Gecko installers, no messages from wine itself.
export WINEPREFIX=$qplot_host_root/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine prefix $WINEPREFIX: creating"
  if ! timeout 300 "$wine" wineboot -i >"$qplot_host_root/wineboot.log" 2>&1 ||
     ! timeout 120 "$server" -w; then
    cat "$qplot_host_root/wineboot.log" >&2
    echo "creating the wine prefix $WINEPREFIX failed" >&2
    rm -rf "$WINEPREFIX"
    exit 1
  fi
fi
appdata=$(timeout 60 "$wine" cmd /c echo %AppData% | tr -d '\r')
home=$(timeout 60 "$wine" winepath -u "$appdata" | tr -d '\r')
home=${home%/}/Pd

echo "host $winhost/bin/pd.com under $wine, plug-in from $dek"
status=0
QPLOT_PD="$top/tests/windows/pd-wine.sh" QPLOT_WINDOWS_PD="$winhost/bin/pd.com" QPLOT_WINE="$wine" \
  QPLOT_GUIDIR="$winhost/tcl" QPLOT_WINDOWS_DEK="$dek" QPLOT_WINDOWS_HOME="$home" \
  QPLOT_WINDOWS_LIBS="$libs" \
  qplot_with_display "$top/build/tests/windows_host_test" || status=$?
"$server" -k 2>/dev/null || true
exit $status
