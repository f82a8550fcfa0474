#!/bin/bash
# Builds the plug-in and opens the demo patch in the real Pd. Without a
# display it runs Pd and its GUI under an Xvfb of its own and saves a
# screenshot of the patch window instead, as demo/demo.png (the picture the
# README shows).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages puredata-gui puredata-doc xvfb xauth x11-utils imagemagick

build="$top/build-demo"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQPLOT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  exec pd -noprefs -path "$build/src" -open "$top/demo/demo.pd"
fi

shot() {
  pd -noprefs -nosound -nomidi -path "$build/src" -open "$top/demo/demo.pd" >"$build/demo.log" 2>&1 &
  pd=$!
  win=""
  for _ in $(seq 100); do
    win=$(xwininfo -root -tree 2>/dev/null | awk '/"demo.pd/ {print $1; exit}')
    [ -n "$win" ] && break
    sleep 0.2
  done
  status=0
  if [ -n "$win" ]; then
    sleep 2  # let the GUI draw the points
    import -window "$win" "$build/demo.png" || status=$?
  else
    echo "the demo window did not appear; Pd said:" >&2
    cat "$build/demo.log" >&2
    status=1
  fi
  kill "$pd" 2>/dev/null || true
  wait "$pd" 2>/dev/null || true
  return $status
}
qplot_with_display shot
cp "$build/demo.png" "$top/demo/demo.png"
echo "screenshot: $top/demo/demo.png"
