#!/bin/bash
# Builds the release plug-ins and packs them as deken archives, each a zip of
# one quarn.plotter/ folder, with a .sha256 beside it:
#   build-dist/quarn.plotter[vVERSION](Linux-amd64-32)....dek   the Linux folder
#   build-dist/quarn.plotter[vVERSION](Windows-amd64-32).dek    the Windows one
# VERSION is the project version in CMakeLists.txt; the parenthesised names
# are the platforms of the plug-ins each folder holds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
qplot_need $qplot_build_packages $qplot_package_packages

out="$top/build-dist"
jobs=$(nproc)
cmake -S "$top" -B "$out/linux" -DCMAKE_BUILD_TYPE=Release -DQPLOT_TESTS=OFF >/dev/null
cmake --build "$out/linux" -j "$jobs"
cmake -S "$top" -B "$out/windows" --toolchain "$top/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/windows" -j "$jobs"

echo "== Linux plug-in"
sh "$top/tests/linkage_test.sh" "$out/linux/src/quarn.plotter.pd_linux"
echo "== Windows plug-in"
sh "$top/tests/windows_linkage_test.sh" "$out/windows/src/quarn.plotter.dll" \
  "$out/linux/src/quarn.plotter.pd_linux"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/linux/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $out/linux/CMakeCache.txt" >&2; exit 1; }

# The deken platform of one plug-in file: OS-CPU-FLOATSIZE.
platform() {
  local file=$1 base cpu
  base=$(basename "$file")
  case "$base" in
    *.linux-*-*.so | *.darwin-*-*.so | *.windows-*-*.dll)
      base=${base%.*}
      base=${base##*.}
      echo "${base^}"
      return ;;
  esac
  case "$(objdump -f "$file" | sed -n 's/^architecture: \([^,]*\),.*/\1/p')" in
    i386:x86-64) cpu=amd64 ;;
    aarch64) cpu=arm64 ;;
    i386) cpu=i386 ;;
    arm*) cpu=arm ;;
    *) echo "unknown CPU of $file" >&2; return 1 ;;
  esac
  case "$base" in
    *.pd_linux) echo "Linux-$cpu-32" ;;
    *.pd_darwin) echo "Darwin-$cpu-32" ;;
    *.dll) echo "Windows-$cpu-32" ;;
  esac
}

# Fails unless every file that the README in folder $1 links to (its
# Markdown links and images outside code) is in that folder too.
check_links() {
  local folder=$1 target missing=0
  for target in $(grep -v '^    ' "$folder/README.md" | sed 's/`[^`]*`//g' |
      grep -o '](\([^)[:space:]]*\))' | sed 's/^](//; s/)$//; s/#.*//'); do
    case "$target" in *://* | mailto:* | '') continue ;; esac
    if [ ! -f "$folder/$target" ]; then
      echo "$folder/README.md links $target, which the folder lacks" >&2
      missing=1
    fi
  done
  return $missing
}

# Packs the installed folder under $1 and checks the archive: one folder,
# every plug-in in it and the demo, the README's links inside it, unpacking
# to what was installed, its checksum right.
pack() {
  local stage=$1 folder="$1/quarn.plotter" platforms="" f name check
  for f in "$folder"/*; do
    case "$f" in *.pd_linux | *.pd_darwin | *.so | *.dll) platforms+="($(platform "$f"))"$'\n' ;; esac
  done
  [ -n "$platforms" ] || { echo "no plug-in in $folder" >&2; return 1; }
  [ -f "$folder/demo/demo.pd" ] || { echo "no demo in $folder" >&2; return 1; }
  check_links "$folder"
  name="quarn.plotter[v$version]$(printf '%s' "$platforms" | sort -u | tr -d '\n').dek"
  (cd "$stage" && zip -q -r -X "$out/$name" quarn.plotter)
  (cd "$out" && sha256sum "$name" >"$name.sha256" && sha256sum --quiet -c "$name.sha256")
  if unzip -Z1 "$out/$name" | grep -v '^quarn\.plotter/'; then
    echo "$name holds more than the quarn.plotter folder" >&2
    return 1
  fi
  check=$(mktemp -d)
  unzip -q "$out/$name" -d "$check"
  diff -r "$stage" "$check"
  rm -rf "$check"
  echo "$out/$name"
}

rm -rf "$out/stage"
rm -f "$out"/*.dek "$out"/*.dek.sha256
cmake --install "$out/linux" --prefix "$out/stage/linux" --strip >/dev/null
cmake --install "$out/windows" --prefix "$out/stage/windows" --strip >/dev/null
echo "== packages"
pack "$out/stage/linux"
pack "$out/stage/windows"
