#!/bin/sh
# Without a GUI (-batch and -nogui) the plotter sends nothing, so nothing of
# it reaches the console (some hosts print GUI lines there), and it still
# does what needs no GUI: it takes every message, reports a refused one, and
# saves. nogui.pd sends one message of every kind at load, opens the
# properties, saves itself, deletes the plotter and quits.
#   nogui_test.sh PLUGIN_DIR FIXTURE
set -eu
dir=$1
fixture=$2
pd="${QPLOT_PD:-pd}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mode in -batch -nogui; do
  cp "$fixture" "$work/nogui.pd"
  out=$(cd "$work" && timeout 60 "$pd" $mode -nosound -nomidi -noprefs -nrt -stderr \
    -path "$dir" -open "$work/nogui.pd" 2>&1) || { echo "$mode: pd failed"; echo "$out"; exit 1; }
  want="error: [quarn.plotter]: setpoints: no text object named nosuch
callback
saved to: $work/nogui.pd"
  if [ "$out" != "$want" ]; then
    echo "$mode: the console shows"
    echo "$out" | head -40
    echo "instead of"
    echo "$want"
    exit 1
  fi
  grep -qx '#X obj 100 100 quarn.plotter 120 80 1 1 out ng;' "$work/nogui.pd" ||
    { echo "$mode: not saved as set:"; grep quarn "$work/nogui.pd"; exit 1; }
  echo "$mode: clean"
done
