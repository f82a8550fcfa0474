#!/bin/sh
# Prints, one a line and sorted, the names of the functions and variables
# that a Pd release declares for plug-ins (EXTERN in its headers) and that a
# build of that release defines (its pd's export table):
#   host_names.sh HEADER_DIR PD
# The headers are read by the C preprocessor, so that declarations spread
# over several lines or naming several variables count in full.
set -eu
export LC_ALL=C
headers=$1 pd=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for h in m_pd.h m_imp.h g_canvas.h s_stuff.h g_undo.h g_all_guis.h; do
  [ -f "$headers/$h" ] && echo "#include \"$h\""
done >"$work/all.c"
${CC:-cc} -E -P -DEXTERN=QPLOT_HOST_EXTERN -I"$headers" "$work/all.c" |
  tr '\n' ' ' | tr ';' '\n' | sed -n 's/.*QPLOT_HOST_EXTERN//p' |
  awk '
    {
      d = $0
      gsub(/__attribute__ *\(\([^)]*\)\)/, "", d)
      p = index(d, "(")
      if (p) {
        if (match(d, /\( *\* *[A-Za-z_][A-Za-z0-9_]* *\)/) && RSTART == p) {
          s = substr(d, RSTART, RLENGTH); gsub(/[()* ]/, "", s); print s
        } else if (match(substr(d, 1, p - 1), /[A-Za-z_][A-Za-z0-9_]* *$/)) {
          s = substr(d, RSTART, RLENGTH); gsub(/ /, "", s); print s
        }
        next
      }
      gsub(/\[[^]]*\]/, "", d)
      n = split(d, parts, ",")
      for (i = 1; i <= n; i++)
        if (match(parts[i], /[A-Za-z_][A-Za-z0-9_]* *$/)) {
          s = substr(parts[i], RSTART, RLENGTH); gsub(/ /, "", s); print s
        }
    }' | sort -u >"$work/declared"
nm -D --defined-only "$pd" | awk 'NF == 3 {print $3}' | sort -u >"$work/defined"
comm -12 "$work/declared" "$work/defined"
