#!/usr/bin/env bash
# The tools' and the benchmarks' command lines as a user meets them: every refusal is one
# line naming the program and what is wrong, then the usage, all on standard error, with
# status 2 and nothing written; --help and -h print the usage on standard output with
# status 0.
# Runs in an empty directory, so nothing is rendered: framerender and the benchmarks find
# no data folder there nor beside their executables in the build tree, and stop with the
# executables' error and status 1, not 2, if a good line gets through; scorec finds no
# score file there, synth and levelc no song file.
#   tools_commandline.sh SYNTH FRAMERENDER SCOREC SHOW_BENCH SEEK_BENCH CAPTURE_BENCH
#                        REBUILD_BENCH SYNTH_BENCH EDITOR_BENCH LEVELC SONG_BENCH
set -uo pipefail
synth=$(realpath "$1")
framerender=$(realpath "$2")
scorec=$(realpath "$3")
show_bench=$(realpath "$4")
seek_bench=$(realpath "$5")
capture_bench=$(realpath "$6")
rebuild_bench=$(realpath "$7")
synth_bench=$(realpath "$8")
editor_bench=$(realpath "$9")
levelc=$(realpath "${10}")
song_bench=$(realpath "${11}")
benchmarks=("$show_bench" "$seek_bench" "$capture_bench" "$rebuild_bench" "$synth_bench" "$editor_bench" "$song_bench")
work=$(realpath "$(mktemp -d)")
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
  "synth|SONG is required|"
  "synth|SCORE is required|song.txt"
  "synth|OUTPUT is required|song.txt score.txt"
  "synth|not expected: b|song.txt score.txt a.wav b"
  "synth|not expected: --out|--out song.txt score.txt a.wav"
  "synth|not expected: -x|-x song.txt score.txt a.wav"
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
  "levelc|SONG is required|"
  "levelc|SCORE is required|song.txt"
  "levelc|OUTPUT is required|song.txt score.txt"
  "levelc|not expected: d|a b c d"
  "levelc|not expected: -x|-x a b c"
  "scorec|SCORE is required|"
  "scorec|OUTPUT is required|score.txt"
  "scorec|not expected: c|a b c"
  "scorec|not expected: -x|-x a b"
  "scorec|not expected: --out|--out a b"
  "show_bench|not expected: --fps|--fps"
  "show_bench|--size|--size"
  "show_bench|bad --size 64: expected WIDTHxHEIGHT|--size 64"
  "show_bench|bad --size 0x36: each side must lie between|--size 0x36"
  "show_bench|--every|--every 0"
  "show_bench|--every|--every soon"
  "show_bench|--passes|--passes gpu"
  "show_bench|--rounds|--rounds 0"
  "show_bench|--rounds|--rounds 2.5"
  "show_bench|--chart|--chart"
  "show_bench|not expected: extra|extra"
  "seek_bench|not expected: --every|--every"
  "seek_bench|--rounds|--rounds 0"
  "seek_bench|bad --size 1x1|--size 1x1"
  "capture_bench|--fps|--fps 0"
  "capture_bench|not expected: --out|--out"
  "rebuild_bench|not expected: --rounds|--rounds"
  "rebuild_bench|not expected: now|now"
  "synth_bench|bad RUNS 0: expected a whole number from 1 to 100|0"
  "synth_bench|bad RUNS many|many"
  "synth_bench|bad RUNS 2.5|2.5"
  "synth_bench|not expected: 4|3 4"
  "editor_bench|--frames|--frames 3"
  "editor_bench|--frames|--frames 201"
  "editor_bench|bad --size 1x1|--size 1x1"
  "editor_bench|bad --at 66: expected seconds of show time from -3 to 65|--at 66"
  "editor_bench|bad --at soon|--at soon"
  "editor_bench|not expected: extra|extra"
  "song_bench|--rounds|--rounds 0"
  "song_bench|--rounds|--rounds 21"
  "song_bench|--rounds|--rounds two"
  "song_bench|bad --size 1x1|--size 1x1"
  "song_bench|bad --size 640|--size 640"
  "song_bench|not expected: 40 --at|--at 40"
  "song_bench|not expected: extra|extra"
)

# The executable of a program named in the rows.
exe_of() {
  case "$1" in
    framerender) echo "$framerender" ;;
    scorec) echo "$scorec" ;;
    synth) echo "$synth" ;;
    levelc) echo "$levelc" ;;
    *_bench) eval "echo \"\$$1\"" ;;
  esac
}

for row in "${refusals[@]}"; do
  IFS='|' read -r tool mentions argline <<<"$row"
  exe=$(exe_of "$tool")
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

for exe in "$synth" "$framerender" "$scorec" "$levelc" "${benchmarks[@]}"; do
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
for expected in "SONG FILE REQUIRED" "SCORE FILE REQUIRED" "OUTPUT FILE REQUIRED"; do
  grep -qF -- "$expected" <<<"$(usage_of "$synth")" || fail "synth usage lacks '$expected'"
done
for expected in "SCORE FILE REQUIRED" "OUTPUT FILE REQUIRED"; do
  grep -qF -- "$expected" <<<"$(usage_of "$scorec")" || fail "scorec usage lacks '$expected'"
done
for expected in "SONG FILE REQUIRED" "SCORE FILE REQUIRED" "OUTPUT FILE REQUIRED"; do
  grep -qF -- "$expected" <<<"$(usage_of "$levelc")" || fail "levelc usage lacks '$expected'"
done

# show_bench keeps its options and their defaults.
usage=$(usage_of "$show_bench")
for expected in "--size WxH.*=1280x720" "--every SECONDS.*=0.25" "--passes .*cpu,queries,off.*=cpu" \
  "--chart FILE.*=show_bench.svg" "--rounds N.*=1"; do
  grep -q -- "$expected" <<<"$usage" || fail "show_bench usage lacks '$expected'"
done

# no_data WHAT: the last run stopped as the executables do without a data folder: status 1,
# one Error record on standard error naming both places looked at (this directory and the
# executable's), nothing on standard output, nothing written here.
no_data() {
  local what=$1 exe=$2
  [ "$RC" -eq 1 ] || fail "$what: status $RC, expected 1 without a data folder"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: without a data folder the log should be one line: $ERR"
  grep -q "ERROR" <<<"$ERR" || fail "$what: without a data folder the record is not an Error: $ERR"
  grep -qF "$work/data/shaders" <<<"$ERR" || fail "$what: the error does not name the working directory's place: $ERR"
  grep -qF "$(dirname "$exe")/data/shaders" <<<"$ERR" ||
    fail "$what: the error does not name the place beside the executable: $ERR"
  [ -z "$OUT" ] || fail "$what: wrote to standard output: $OUT"
  [ -z "$(ls -A "$work" | grep -vx -e out -e err)" ] || fail "$what: left files behind: $(ls "$work")"
}

# A good line gets past the command line: negative times are times, options go anywhere.
# Started outside the repository, with no data beside the executable either, it stops as
# the executables do.
run "$framerender" -3 --size 64x36 -0.5 --rate 60 --out somewhere 1e1
no_data "framerender good line" "$framerender"
for exe in "$show_bench" "$seek_bench" "$capture_bench" "$rebuild_bench" "$editor_bench" "$song_bench"; do
  run "$exe"
  no_data "$(basename "$exe")" "$exe"
done
run "$show_bench" --size 64x36 --every 10 --passes off --rounds 2 --chart chart.svg
no_data "show_bench good line" "$show_bench"
# scorec then reads the score, which is not there: status 1, naming the file, nothing written.
run "$scorec" missing.txt out.cpp
[ "$RC" -eq 1 ] && grep -q "missing.txt" <<<"$ERR" || fail "scorec good line: status $RC, $ERR"
[ ! -e out.cpp ] || fail "scorec good line: wrote out.cpp without a score"
# levelc likewise, with neither file there.
run "$levelc" song.txt missing.txt out.cpp
[ "$RC" -eq 1 ] && grep -q "missing.txt" <<<"$ERR" || fail "levelc good line: status $RC, $ERR"
[ ! -e out.cpp ] || fail "levelc good line: wrote out.cpp without a song"

if [ "$failures" -eq 0 ]; then
  echo "all checks passed"
  exit 0
fi
echo "$failures check(s) failed" >&2
exit 1
