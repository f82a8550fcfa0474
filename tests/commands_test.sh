#!/bin/sh
# Every script the README gives as a command (its indented command lines)
# must run as written on a fresh clone: git has to store it executable, as
# the file mode in the index (100755), whatever the mode in this work tree.
set -eu
src="$1"
if ! command -v git >/dev/null 2>&1 ||
   ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $src is not a git checkout, so there is no index to read the modes from"
  exit 0
fi
scripts=$(sed -n 's/^    \{1,\}//p' "$src/README.md" | tr -s ' \t' '\n\n' |
  grep -E '^scripts/[A-Za-z0-9_.-]+$' | sort -u)
[ -n "$scripts" ] || { echo "the README names no script as a command"; exit 1; }
status=0
for s in $scripts; do
  mode=$(git -C "$src" ls-files -s -- "$s" | awk '{print $1}')
  case "$mode" in
    100755) echo "$s: executable" ;;
    "") echo "$s: named by the README but not in git"; status=1 ;;
    *) echo "$s: stored with mode $mode, not executable"; status=1 ;;
  esac
done
exit $status
