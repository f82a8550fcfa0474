#!/bin/sh
# Loading the plug-in into a pd without a GUI prints nothing: the dialog's
# Tcl is for a GUI only.
set -eu
dir="$1"
pd="${QPLOT_PD:-pd}"
out=$(cd "${TMPDIR:-/tmp}" && "$pd" -nogui -nosound -nomidi -noprefs -nrt -stderr -path "$dir" \
  -lib quarn.plotter -send "pd quit" 2>&1)
if [ -n "$out" ]; then
  echo "loading printed:"
  echo "$out" | head -20
  exit 1
fi
