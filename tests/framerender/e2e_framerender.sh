#!/usr/bin/env bash
# framerender end to end under the test display: negative times are times, options may
# follow them, --size sets the picture, --out is created, each time gives its own file
# named after it, and a repeated time is rendered once; installed elsewhere, it finds its
# data as the executables do.
#   e2e_framerender.sh FRAMERENDER   (run from the repository root)
set -uo pipefail
framerender=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$framerender" -3 --size 64x36 0.5 -0.5 --out "$out/new/dir" 0.5 >"$out/stdout" 2>"$out/stderr"
rc=$?
[ "$rc" -eq 0 ] || fail "status $rc: $(cat "$out/stderr")"
for name in frame_-03.000.png frame_-00.500.png frame_000.500.png; do
  file="$out/new/dir/$name"
  if [ ! -f "$file" ]; then
    fail "no $name"
    continue
  fi
  size=$(identify -format '%wx%h' "$file")
  [ "$size" = 64x36 ] || fail "$name is $size, not 64x36"
  grep -qF "$file" "$out/stdout" || fail "$name not reported on standard output"
done
count=$(find "$out/new/dir" -type f | wc -l)
[ "$count" -eq 3 ] || fail "$count files written, expected 3"

# Installed like the executables, with the data folder beside it and started from another
# directory that holds no data: it finds its data as they do, writes a relative --out into
# the directory it was started in, and renders the same picture as from the repository.
mkdir -p "$out/installed" "$out/elsewhere"
cp "$framerender" "$out/installed/framerender"
ln -s "$(pwd)/data" "$out/installed/data"
(cd "$out/elsewhere" && exec "$out/installed/framerender" --size 64x36 --out rel 0.5 >"$out/stdout" 2>"$out/stderr")
rc=$?
[ "$rc" -eq 0 ] || fail "installed, started elsewhere: status $rc: $(cat "$out/stderr")"
file="$out/elsewhere/rel/frame_000.500.png"
[ -f "$file" ] || fail "installed, started elsewhere: no $file"
grep -qxF "rel/frame_000.500.png  show time 0.5" "$out/stdout" ||
  fail "installed, started elsewhere: the frame not reported as named: $(cat "$out/stdout")"
[ ! -e "$out/installed/rel" ] || fail "installed, started elsewhere: --out taken beside the executable"
cmp -s "$file" "$out/new/dir/frame_000.500.png" ||
  fail "installed, started elsewhere: the picture differs from the one rendered in the repository"

if [ "$failures" -eq 0 ]; then
  echo "all checks passed"
  exit 0
fi
echo "$failures check(s) failed" >&2
exit 1
