#!/bin/sh
# The Windows plug-in must load into the host with nothing beside it but the
# host's pd.dll and the C runtime, and export the entry point alone (as,
# given the Linux plug-in, that one does).
#   windows_linkage_test.sh quarn.plotter.dll [quarn.plotter.pd_linux]
set -eu
dll=$1
linux=${2:-}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
"$objdump" -f "$dll" | grep -q "file format pei-x86-64" || { echo "not a 64-bit Windows DLL: $dll"; exit 1; }
table=$("$objdump" -p "$dll")
imports=$(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
for d in $imports; do
  case "$(printf '%s' "$d" | tr 'A-Z' 'a-z')" in
    pd.dll|msvcrt.dll|api-ms-win-crt-*.dll) ;;
    # Windows itself: the C runtime's start-up code that every MinGW DLL
    # carries calls it.
    kernel32.dll) ;;
    *) echo "unexpected import: $d"; exit 1 ;;
  esac
done
case " $imports" in
  *" pd.dll "*) ;;
  *) echo "pd.dll not imported"; exit 1 ;;
esac
exported=$(printf '%s\n' "$table" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$exported" != "setup_quarn0x2eplotter " ]; then
  echo "exported: $exported"
  echo "the entry point alone should be"
  exit 1
fi
if [ -n "$linux" ]; then
  shared=$(nm -D --defined-only "$linux" | awk '{print $3}' | sort | tr '\n' ' ')
  if [ "$exported" != "$shared" ]; then
    echo "exported: $exported"
    echo "the Linux plug-in exports: $shared"
    exit 1
  fi
fi
echo "imports: $imports"
echo "exported: $exported"
