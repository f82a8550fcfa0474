# Sourced by the other scripts: makes sure Debian has what the build needs.
# As root it installs what is missing; otherwise it says what to install.
qplot_need() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
      || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "installing:$missing"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  else
    echo "missing Debian packages:$missing" >&2
    echo "install them with: sudo apt-get install$missing" >&2
    exit 1
  fi
}

qplot_build_packages="puredata-core puredata-dev cmake g++ make"
qplot_test_packages="puredata-gui puredata-doc tcl8.6-dev tk8.6-dev libgtest-dev xvfb xauth binutils"
# to build the Pd hosts of the suite from their source (scripts/hosts.sh)
qplot_host_packages="build-essential libasound2-dev xz-utils"
# The Windows cross-build (win32 threads: no libwinpthread) and the archives.
qplot_package_packages="g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 binutils zip unzip"
# libFuzzer comes with clang and its runtime libraries
qplot_fuzz_packages="clang libclang-rt-14-dev tcl8.6-dev"
qplot_memcheck_packages="valgrind"
# the Windows host run (scripts/windows-host.sh): wine for 64-bit programs
qplot_wine_packages="wine wine64"

# Runs "$@" with a display: the current one, or an Xvfb of our own.
qplot_with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
    return
  fi
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r num <"$fifo"
  rm -f "$fifo"
  status=0
  DISPLAY=":$num" "$@" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  return $status
}
