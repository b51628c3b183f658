#!/usr/bin/env bash
# The tools' command lines as a user meets them: every refusal is one line naming the
# program and what is wrong, then the usage, all on standard error, with status 2 and
# nothing written; --help and -h print the usage on standard output with status 0.
# Runs in an empty directory, so nothing is rendered (framerender finds no data/shaders
# there and would stop with status 1, not 2, if a good line got through; scorec finds no
# score file there).
#   tools_commandline.sh SYNTH FRAMERENDER SCOREC
set -uo pipefail
synth=$(realpath "$1")
framerender=$(realpath "$2")
scorec=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run EXE ARGS...: sets RC, OUT and ERR.
run() {
  "$@" >"$work/out" 2>"$work/err"
  RC=$?
  OUT=$(cat "$work/out")
  ERR=$(cat "$work/err")
}

usage_of() { "$1" --help 2>/dev/null; }

# Each row: program|what the error line must contain|arguments (split on spaces).
refusals=(
  "synth|OUTPUT is required|"
  "synth|not expected: b|a.wav b"
  "synth|not expected: --out|--out a.wav"
  "synth|not expected: -x|-x a.wav"
  "framerender|TIME is required|"
  "framerender|TIME is required|--size 64x36"
  "framerender|not expected: --fullscreen|--fullscreen 1"
  "framerender|--size|1 --size"
  "framerender|--size|--size 64x36 --size 32x18 1"
  "framerender|bad --size 64: expected WIDTHxHEIGHT|--size 64 1"
  "framerender|bad --size 64x36x2|--size 64x36x2 1"
  "framerender|bad --size 0x36: each side must lie between 1 and 8192|--size 0x36 1"
  "framerender|bad --size 8193x36|--size 8193x36 1"
  "framerender|bad --rate 0: expected a number above 0 and at most 1000|--rate 0 1"
  "framerender|bad --rate -5|--rate -5 1"
  "framerender|bad --rate 1000.5|--rate 1000.5 1"
  "framerender|bad --rate fast|--rate fast 1"
  "framerender|bad TIME 80.5: expected seconds of show time from -3 to 80|1 80.5"
  "framerender|bad TIME -3.25|-3.25"
  "framerender|bad TIME soon|soon"
  "framerender|bad TIME nan|nan"
  "framerender|bad TIME 5s|5s"
  "framerender|--out|1 --out"
  "scorec|SCORE is required|"
  "scorec|OUTPUT is required|score.txt"
  "scorec|not expected: c|a b c"
  "scorec|not expected: -x|-x a b"
  "scorec|not expected: --out|--out a b"
)

for row in "${refusals[@]}"; do
  IFS='|' read -r tool mentions argline <<<"$row"
  exe=$synth
  [ "$tool" = framerender ] && exe=$framerender
  [ "$tool" = scorec ] && exe=$scorec
  read -ra args <<<"$argline"
  run "$exe" "${args[@]}"
  what="$tool ${argline}"
  [ "$RC" -eq 2 ] || fail "$what: status $RC, expected 2"
  [ -z "$OUT" ] || fail "$what: wrote to standard output: $OUT"
  first=$(head -n1 <<<"$ERR")
  case "$first" in
    "$tool: "*"$mentions"*) ;;
    *) fail "$what: error line '$first' does not name '$mentions'" ;;
  esac
  # Everything after the one error line is the usage, exactly as --help prints it.
  [ "$(tail -n +2 <<<"$ERR")" = "$(usage_of "$exe")" ] || fail "$what: the error line is not followed by the usage"
  [ -z "$(ls -A "$work" | grep -vx -e out -e err)" ] || fail "$what: left files behind: $(ls "$work")"
done

for exe in "$synth" "$framerender" "$scorec"; do
  tool=$(basename "$exe")
  for flag in --help -h; do
    # Help wins over the rest of the line, bad or good.
    run "$exe" "$flag" --size nonsense
    [ "$RC" -eq 0 ] || fail "$tool $flag: status $RC, expected 0"
    [ -z "$ERR" ] || fail "$tool $flag: wrote to standard error: $ERR"
    grep -q "^Usage: $tool \[OPTIONS\]" <<<"$OUT" || fail "$tool $flag: no usage line in: $OUT"
  done
done

# The usage states each option with its default.
usage=$(usage_of "$framerender")
for expected in "--size WxH=1280x720" "--out DIR=frames" "--rate STEPS=30" "TIME SECONDS ... REQUIRED" "-3 to 80"; do
  grep -qF -- "$expected" <<<"$usage" || fail "framerender usage lacks '$expected'"
done
grep -qF "OUTPUT FILE REQUIRED" <<<"$(usage_of "$synth")" || fail "synth usage lacks its OUTPUT"
for expected in "SCORE FILE REQUIRED" "OUTPUT FILE REQUIRED"; do
  grep -qF -- "$expected" <<<"$(usage_of "$scorec")" || fail "scorec usage lacks '$expected'"
done

# A good line gets past the command line: negative times are times, options go anywhere.
run "$framerender" -3 --size 64x36 -0.5 --rate 60 --out somewhere 1e1
[ "$RC" -eq 1 ] && grep -q "no data/shaders here" <<<"$ERR" || fail "framerender good line: status $RC, $ERR"
# scorec then reads the score, which is not there: status 1, naming the file, nothing written.
run "$scorec" missing.txt out.cpp
[ "$RC" -eq 1 ] && grep -q "missing.txt" <<<"$ERR" || fail "scorec good line: status $RC, $ERR"
[ ! -e out.cpp ] || fail "scorec good line: wrote out.cpp without a score"

if [ "$failures" -eq 0 ]; then
  echo "all checks passed"
  exit 0
fi
echo "$failures check(s) failed" >&2
exit 1
