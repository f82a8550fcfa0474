#!/bin/sh
# scripts/demo.sh as the README gives it, run without a display on a copy
# of the checkout (its tracked files as they are in this work tree, made a
# repository of their own): the real build, the real pd under an Xvfb of the
# script's own, and a stand-in for ImageMagick's import, which is no test
# package, writing a picture of its own where it is told to. The checkout
# stays exactly as it was, the picture lands in build-demo/, and
# --refresh-picture alone puts it over demo/demo.png.
set -eu
src="$1"
if ! command -v git >/dev/null 2>&1 ||
   ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $src is not a git checkout"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/checkout" "$tmp/bin"
(cd "$src" && git ls-files -z | xargs -0 cp -P --parents -t "$tmp/checkout")
co="$tmp/checkout"
git -C "$co" init -q
git -C "$co" add -A
git -C "$co" -c user.name=test -c user.email=test@example.invalid commit -qm copy

# import -window ID FILE: a picture that is not the tracked one
cat >"$tmp/bin/import" <<'EOF'
#!/bin/sh
for last in "$@"; do :; done
printf 'a new picture\n' >"$last"
EOF
# every package the script asks for counts as installed: nothing is installed
cat >"$tmp/bin/dpkg-query" <<'EOF'
#!/bin/sh
echo "install ok installed"
EOF
chmod +x "$tmp/bin/import" "$tmp/bin/dpkg-query"

run() {
  env -u DISPLAY PATH="$tmp/bin:$PATH" "$co/scripts/demo.sh" "$@" >"$tmp/log" 2>&1 || {
    cat "$tmp/log"
    echo "FAILED: scripts/demo.sh $*"
    exit 1
  }
}

status=0
run
changed=$(git -C "$co" status --porcelain)
if [ -n "$changed" ]; then
  echo "FAILED: scripts/demo.sh left the checkout changed:"
  echo "$changed"
  status=1
fi
if [ "$(cat "$co/build-demo/demo.png" 2>/dev/null)" != "a new picture" ]; then
  echo "FAILED: no picture in build-demo/demo.png"
  status=1
fi
cmp -s "$src/demo/demo.png" "$co/demo/demo.png" || { echo "FAILED: demo/demo.png changed"; status=1; }

run --refresh-picture
if [ "$(cat "$co/demo/demo.png")" != "a new picture" ]; then
  echo "FAILED: --refresh-picture left demo/demo.png as it was"
  status=1
fi
changed=$(git -C "$co" status --porcelain)
if [ "$changed" != " M demo/demo.png" ]; then
  echo "FAILED: after --refresh-picture the checkout differs by more than demo/demo.png:"
  echo "$changed"
  status=1
fi
[ $status = 0 ] && echo "the checkout stays clean; --refresh-picture refreshes demo/demo.png"
exit $status
