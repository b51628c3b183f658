#!/usr/bin/env bash
# framerender end to end under the test display: negative times are times, options may
# follow them, --size sets the picture, --out is created, each time gives its own file
# named after it, and a repeated time is rendered once.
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

if [ "$failures" -eq 0 ]; then
  echo "all checks passed"
  exit 0
fi
echo "$failures check(s) failed" >&2
exit 1
