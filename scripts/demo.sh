#!/bin/bash
# Builds the plug-in and opens the demo patch in the real Pd. Without a
# display it runs Pd and its GUI under an Xvfb of its own and saves a
# screenshot of the patch window instead, as build-demo/demo.png, so that
# the checkout stays as it was; before it takes it, the pointer moves over
# the plot (warped by a small Tk program), so that the picture shows the
# slice the hover found highlighted. With --refresh-picture it takes the
# screenshot under its own Xvfb, display or not, and also copies it over
# demo/demo.png, the picture the README shows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
refresh=0
case "${1:-}" in
  "") ;;
  --refresh-picture) refresh=1 ;;
  *)
    echo "usage: scripts/demo.sh [--refresh-picture]" >&2
    exit 2
    ;;
esac
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages puredata-gui puredata-doc xvfb xauth x11-utils tk8.6 imagemagick

build="$top/build-demo"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQPLOT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] && [ $refresh = 0 ]; then
  exec pd -noprefs -path "$build/src" -open "$top/demo/demo.pd"
fi

# hover WINDOW: moves the pointer in steps over the plot (440 x 440 at 20 50
# of the canvas, below the window's menu bar), so that the patch plays and
# highlights the slices it passes.
hover() {
  local at x y
  at=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    END {print x, y}')
  x=${at% *}
  y=${at#* }
  wish8.6 /dev/stdin $((x + 120)) $((y + 390)) $((x + 200)) $((y + 320)) $((x + 280)) $((y + 250)) \
    $((x + 300)) $((y + 230)) <<'EOF' || echo "the pointer could not be moved over the plot" >&2
wm overrideredirect . 1
wm geometry . 1x1+0+0
update
foreach {x y} $argv {
  event generate . <Motion> -warp 1 -x $x -y $y
  update
  after 300
}
exit
EOF
  sleep 1
}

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
    hover "$win"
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
# the picture is taken on a screen of its own, whatever display there is
(unset DISPLAY; qplot_with_display shot)
echo "screenshot: $build/demo.png"
if [ $refresh = 1 ]; then
  cp "$build/demo.png" "$top/demo/demo.png"
  echo "the README's picture refreshed: $top/demo/demo.png"
fi
