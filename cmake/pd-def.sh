#!/bin/sh
# Writes the module-definition file of the host functions and data that the
# plug-in's objects import (their "__imp_" references), for an import
# library of pd.dll. The host's own export table (a Linux pd of the same
# release line) tells which names are host names, and which of them are data.
#   pd-def.sh NM HOST_PD OUT.def OBJECT...
set -eu
export LC_ALL=C
nm=$1 host=$2 out=$3
shift 3
"$nm" -u "$@" >"$out.undefined"
sed -n 's/^ *U __imp_//p' "$out.undefined" | sort -u >"$out.imports"
nm -D --defined-only "$host" >"$out.exports"
awk 'NF == 3 {print $3, $2}' "$out.exports" | sort -u >"$out.host"
{
  echo "LIBRARY pd.dll"
  echo "EXPORTS"
  join "$out.imports" "$out.host" | awk '{print "    " $1 ($2 ~ /^[BbDdGgRrSsVv]$/ ? " DATA" : "")}'
} >"$out"
rm -f "$out.undefined" "$out.imports" "$out.exports" "$out.host"
