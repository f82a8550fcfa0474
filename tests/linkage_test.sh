#!/bin/sh
# The plug-in must load into any Pd without bringing a C++ runtime, and
# export its entry point and nothing else: the host loads externals into one
# global namespace.  Every build given (the plain one, the one for 64-bit
# floats) must.
set -eu
allowed=" setup_quarn0x2eplotter "
first=""
first_exported=""
for lib in "$@"; do
  needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
  for n in $needed; do
    case "$n" in
      libc.so.*|libm.so.*) ;;
      *) echo "$lib: unexpected dependency: $n"; exit 1 ;;
    esac
  done
  exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
  for s in $exported; do
    case "$allowed" in
      *" $s "*) ;;
      *) echo "$lib: unexpected exported symbol: $s"; exit 1 ;;
    esac
  done
  case " $exported" in
    *" setup_quarn0x2eplotter "*) ;;
    *) echo "$lib: entry point not exported"; exit 1 ;;
  esac
  if [ -z "$first" ]; then
    first=$lib
    first_exported=$exported
  elif [ "$exported" != "$first_exported" ]; then
    echo "$lib exports: $exported"
    echo "$first exports: $first_exported"
    echo "the builds differ"
    exit 1
  fi
  echo "$lib"
  echo "  dependencies: $needed"
  echo "  exported: $exported"
done
[ -n "$first" ] || { echo "no plug-in given"; exit 1; }
