#!/bin/sh
# The macOS plug-ins, read from their Mach-O tables since nothing here runs
# a Mac program. Each file given must be a fat bundle of exactly arm64 and
# x86_64, and each slice must
#   - export the entry point alone (a host resolves plug-in symbols in one
#     flat namespace: any other name could stand in for the host's own);
#   - load libSystem and no other library (no C++ runtime), for macOS
#     $QPLOT_MACOS_MIN or later (its build-version command);
#   - import from libSystem only names its stub exports for that CPU, and
#     look up everything else by name at load (flat lookup): functions and
#     variables that every host release given declares for plug-ins and
#     defines; a name that only the newest release has must be a weak
#     import, bound weak everywhere, so that older hosts load the plug-in;
#   - the arm64 slice carry an ad-hoc signature that matches it (Apple
#     silicon runs no unsigned code); an x86_64 signature, if any, match too.
#   macos_linkage_test.sh LIBSYSTEM.tbd HEADER_DIR:PD... -- PLUGIN...
# HEADER_DIR:PD is one host release, oldest first: its headers and a pd
# built from the same sources (tests/macos/host_names.sh).
#   QPLOT_MACHO_CHECK  the program built from tests/macos/macho_check.cpp
#   QPLOT_MACOS_MIN    the oldest macOS the plug-in is for (11.0)
#   QPLOT_LLVM_SUFFIX  the suffix of LLVM's tools (-14 on Debian 12)
set -eu
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
sfx=${QPLOT_LLVM_SUFFIX:-}
objdump=llvm-objdump$sfx nm=llvm-nm$sfx lipo=llvm-lipo$sfx
check=${QPLOT_MACHO_CHECK:?the macho_check program}
min=${QPLOT_MACOS_MIN:?the oldest macOS}
tbd=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The names libSystem exports for CPU $1 (arm64, x86_64): every symbol list
# of every library in the stub whose targets include $1-macos.
libsystem_names() {
  awk -v target="$1-macos" '
    function flush() {
      if (list != "" && index(targets, target)) {
        n = split(list, names, /[][, ]+/)
        for (i = 1; i <= n; i++) if (names[i] ~ /^[^ ]/) print names[i]
      }
      list = ""
    }
    /^---/ { flush(); targets = ""; intargets = 0; inlist = 0; next }
    /^ *- *targets:/ { flush(); targets = $0; intargets = ($0 !~ /\]/); inlist = 0; next }
    intargets { targets = targets $0; if ($0 ~ /\]/) intargets = 0; next }
    /^ *(symbols|weak-symbols|thread-local-symbols):/ {
      s = $0; sub(/^[^:]*: */, "", s); gsub(/\x27/, "", s); list = list " " s
      inlist = (s !~ /\]/); next
    }
    inlist { s = $0; gsub(/\x27/, "", s); list = list " " s; if ($0 ~ /\]/) inlist = 0; next }
    /^[a-z-]+:/ { flush() }
    END { flush() }
  ' "$tbd" | sort -u
}

# Host releases: the names each declares and defines, those all have, and
# those of the newest alone.
releases=0
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  releases=$((releases + 1))
  sh "$here/macos/host_names.sh" "${1%%:*}" "${1#*:}" >"$work/host.$releases"
  [ -s "$work/host.$releases" ] || { echo "no host names from $1"; exit 1; }
  if [ $releases = 1 ]; then
    cp "$work/host.1" "$work/host.all"
  else
    comm -12 "$work/host.all" "$work/host.$releases" >"$work/host.tmp"
    mv "$work/host.tmp" "$work/host.all"
  fi
  shift
done
[ $releases -gt 0 ] && [ "${1:-}" = -- ] || { echo "usage: $0 TBD HEADERS:PD... -- PLUGIN..."; exit 1; }
shift
newest="$work/host.$releases"
for arch in arm64 x86_64; do libsystem_names $arch >"$work/libsystem.$arch"; done
[ -s "$work/libsystem.arm64" ] && [ -s "$work/libsystem.x86_64" ] ||
  { echo "no libSystem names in $tbd"; exit 1; }

fail() {
  echo "$1: $2"
  status=1
}

status=0
first_exports=
for lib in "$@"; do
  archs=$("$lipo" -archs "$lib" | tr -s ' ' '\n' | grep . | sort | tr '\n' ' ')
  [ "$archs" = "arm64 x86_64 " ] || { fail "$lib" "slices $archs, not arm64 and x86_64"; continue; }
  "$check" "$lib" >"$work/check" || { fail "$lib" "not a Mach-O file macho_check can read"; continue; }
  for arch in arm64 x86_64; do
    where="$lib ($arch)"
    headers=$("$objdump" --macho --arch=$arch --private-headers "$lib")
    printf '%s\n' "$headers" | grep -q '^ *MH_MAGIC_64 .* BUNDLE ' ||
      fail "$where" "not a 64-bit Mach-O bundle"
    dylibs=$(printf '%s\n' "$headers" | awk '
      /cmd LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB/ {d = 1; next}
      d && /^ *name / {print $2; d = 0}' | tr '\n' ' ')
    [ "$dylibs" = "/usr/lib/libSystem.B.dylib " ] || fail "$where" "loads $dylibs, not libSystem alone"
    build=$(printf '%s\n' "$headers" | awk '
      /cmd LC_BUILD_VERSION/ {b = 1; next}
      b && /^ *platform / {p = $2}
      b && /^ *minos / {print p, $2; b = 0}')
    [ "$build" = "macos $min" ] || fail "$where" "build version \"$build\", not macos $min"
    if printf '%s\n' "$headers" | grep -q 'cmd LC_VERSION_MIN_'; then
      fail "$where" "an LC_VERSION_MIN command besides the build version"
    fi

    exports=$("$nm" --arch=$arch -g --defined-only -j "$lib" | sort | tr '\n' ' ')
    trie=$("$objdump" --macho --arch=$arch --exports-trie "$lib" | awk 'NF && !/:$/ {print $NF}' |
      sort | tr '\n' ' ')
    [ "$exports" = "_setup_quarn0x2eplotter " ] || fail "$where" "exports $exports"
    [ "$trie" = "_setup_quarn0x2eplotter " ] || fail "$where" "export trie holds $trie"
    [ -z "$first_exports" ] && first_exports=$exports
    [ "$exports" = "$first_exports" ] || fail "$where" "exports differ from the first file's"

    # every undefined name: where it is looked for, and whether weak
    "$nm" --arch=$arch -u -m "$lib" | sed 's/^ *(undefined) //' >"$work/undefined"
    while read -r line; do
      name=$(printf '%s\n' "$line" | sed 's/ (.*//; s/.* //')
      plain=${name#_}
      case "$name" in
        __Z* | ___cxa_* | ___gxx_* | __Unwind_*)
          fail "$where" "C++ runtime name $name"; continue ;;
      esac
      case "$line" in
        *"(from libSystem)")
          grep -qxF "$name" "$work/libsystem.$arch" ||
            fail "$where" "$name is not exported by libSystem for $arch" ;;
        "weak external $name (dynamically looked up)")
          grep -qxF "$plain" "$newest" ||
            fail "$where" "weak $name is not a name of the newest host"
          grep -qxF "$plain" "$work/host.all" &&
            fail "$where" "$name, which every host has, is weak" ;;
        "external $name (dynamically looked up)")
          grep -qxF "$plain" "$work/host.all" ||
            fail "$where" "$name is not a name that every host release given declares and defines" ;;
        *) fail "$where" "undefined $line" ;;
      esac
    done <"$work/undefined"
    weak=$(sed -n 's/^weak external \([^ ]*\) .*/\1/p' "$work/undefined" | sort -u)

    # every binding as dyld will make it: libSystem or flat lookup, and the
    # weak names bound weak in every stream, the others never
    "$objdump" --macho --arch=$arch --bind --lazy-bind --weak-bind "$lib" |
      awk '/^(__DATA|__DATA_CONST|__TEXT) / {print $(NF - ($NF ~ /^\(/ ? 2 : 1)), $(NF - ($NF ~ /^\(/ ? 1 : 0))}' |
      while read -r dylib name; do
        case "$dylib" in
          libSystem | flat-namespace) ;;
          *) echo "$where: $name is bound to $dylib" ;;
        esac
      done >"$work/dylibs"
    if [ -s "$work/dylibs" ]; then cat "$work/dylibs"; status=1; fi
    awk -v arch=$arch '$1 == "slice" {on = ($2 == arch); next} on' "$work/check" >"$work/slice"
    while read -r kind what name flag; do
      [ "$kind" = bind ] || continue
      case "$name" in ?) fail "$where" "unreadable $what bindings"; continue ;; esac
      if printf '%s\n' "$weak" | grep -qxF "$name"; then
        [ "$flag" = weak ] || fail "$where" "$name has a $what binding that is not weak"
      else
        [ "$flag" = strong ] || fail "$where" "$name has a weak $what binding"
      fi
    done <"$work/slice"
    grep -q '^bind ' "$work/slice" || fail "$where" "no bindings read"

    signature=$(sed -n 's/^signature //p' "$work/slice")
    case "$arch:$signature" in
      *:adhoc\ *) ;;
      x86_64:none) ;;
      *) fail "$where" "signature $signature" ;;
    esac
    echo "$where"
    echo "  libraries: $dylibs"
    echo "  exported: $exports"
    echo "  build version: $build"
    echo "  weak imports: $(printf '%s' "$weak" | tr '\n' ' ')"
    echo "  signature: $signature"
  done
done
[ -n "$first_exports" ] || { echo "no plug-in given"; exit 1; }
exit $status
