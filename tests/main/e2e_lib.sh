# Helpers for end-to-end tests of the executable under a real X display.
# Sourced by the e2e_*.sh scripts; expects EXE (the executable) and XCLOSE (the xclose tool).
#
# Waits are conditions: `await` checks a condition (a log record, a picture that changes, a
# picture that holds still, a picture that shows the show) until it holds, up to a generous
# deadline, and fails saying what it saw last. Every external call that could block runs
# under `timeout`, so a window that never comes or a stuck X server fails the check instead
# of hanging the run.

set -uo pipefail
TITLE="Brimo52 - Korvel12"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
failures=0
# Seconds one external call (xdotool, import, compare, convert, a program that must end by
# itself) may take.
T=30
# Seconds a condition may take to hold: tens of seconds, so that a slow machine only waits
# longer and never fails for being slow.
AWAIT_SECONDS=60
# What "holds still" means: the same picture this many seconds later (a frame on llvmpipe
# takes a fraction of it).
STILL_SPAN=1

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A fresh working directory with the repository's shaders and score and no soundtrack. The
# score is a link to the repository's file, for runs that only read it: a test that writes
# it puts a copy in its place first.
make_workdir() {
  local dir
  dir="$(mktemp -d)"
  mkdir -p "$dir/data/sound"
  ln -s "$REPO/data/shaders" "$dir/data/shaders"
  ln -s "$REPO/data/score.txt" "$dir/data/score.txt"
  echo "$dir"
}

# silent_soundtrack DIR: a second of silence as DIR's soundtrack. The editor shows a missing
# soundtrack in its error box; a run that looks at the box for something else gives it one.
silent_soundtrack() {
  python3 - "$1/data/sound/track.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"\0\0\0\0" * 44100)
PY
}

# start_exe DIR [ENV=VALUE...]: runs the executable in DIR in the background, its standard
# error in DIR/stderr.log and standard output in DIR/stdout.log; sets PID.
start_exe() {
  local dir="$1"
  shift
  (cd "$dir" && exec env "$@" "$EXE" >"$dir/stdout.log" 2>"$dir/stderr.log") &
  PID=$!
}

# await WHAT CONDITION [ARGS...]: runs CONDITION (a command that prints what it saw) every
# tenth of a second until it succeeds. Fails "WHAT" with the condition's last output and
# returns 1 when AWAIT_SECONDS pass, or when the program under test (PID, if set) has ended
# and the condition still does not hold.
await() {
  local what="$1" seen deadline=$((SECONDS + AWAIT_SECONDS))
  shift
  while :; do
    seen="$("$@" 2>&1)" && return 0
    if [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null; then
      seen="$("$@" 2>&1)" && return 0
      fail "$what: the program ended first; last seen: ${seen:-nothing}"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "$what: not within $AWAIT_SECONDS s; last seen: ${seen:-nothing}"
      return 1
    fi
    sleep 0.1
  done
}

# Conditions for await.

# logged DIR TEXT [N]: DIR/stderr.log holds at least N (1) records containing TEXT.
logged() {
  local n
  n="$(log_messages "$1" | grep -cF -- "$2")"
  echo "$n record(s) with \"$2\""
  [ "$n" -ge "${3:-1}" ]
}

# changed FROM FILE [WINDOW [REGION]]: a new screenshot FILE of WINDOW differs from the
# picture FROM (within REGION, WxH+X+Y).
changed() {
  local n
  snap "$2" "${3:-root}" || return 1
  n="$(differing "$1" "$2" "${4:-}")" || return 1
  echo "$n pixel(s) differ from $(basename "$1")"
  [ "$n" != 0 ]
}

# still FILE [WINDOW [REGION]]: two screenshots of WINDOW STILL_SPAN apart agree (within
# REGION); the later is FILE, the earlier FILE with "-before" put before its extension.
still() {
  local before="${1%.png}-before.png" n
  snap "$before" "${2:-root}" || return 1
  sleep "$STILL_SPAN"
  snap "$1" "${2:-root}" || return 1
  n="$(differing "$before" "$1" "${3:-}")" || return 1
  echo "$n pixel(s) changed within $STILL_SPAN s"
  [ "$n" = 0 ]
}

# shown FILE [WINDOW]: a screenshot FILE of WINDOW is not black (the show is on screen,
# past the pre-roll and its blackout).
shown() {
  local level
  snap "$1" "${2:-root}" || return 1
  level="$(brightness "$1")" || return 1
  echo "mean brightness $level"
  awk -v l="$level" 'BEGIN { exit !(l > 0.01) }'
}

# wait_exit [SECONDS]: waits for PID to end and sets RC; kills it and fails after the limit.
wait_exit() {
  local limit="${1:-$AWAIT_SECONDS}" i
  for ((i = 0; i < limit * 10; i++)); do
    if ! kill -0 "$PID" 2>/dev/null; then
      wait "$PID"
      RC=$?
      return 0
    fi
    sleep 0.1
  done
  kill -9 "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  RC=137
  return 1
}

# The program's window (TITLE): its id, once it exists.
window_id() {
  timeout "$T" xdotool search --sync --name "^$TITLE\$" | head -n1
}

# Sends a key to the program's window (xdotool key names: space, F5, F6, Escape).
send_key() {
  timeout "$T" xdotool search --sync --name "^$TITLE\$" windowfocus --sync %1 key "$1"
}

# snap FILE [WINDOW]: a screenshot of WINDOW (the root window by default) into FILE. The
# old file goes first, so a failed capture leaves nothing behind to compare.
snap() {
  rm -f "$1"
  timeout "$T" import -window "${2:-root}" "$1" || { echo "no screenshot $(basename "$1")"; return 1; }
}

# differing A B [REGION]: the number of pixels that differ between the pictures A and B
# (within REGION, WxH+X+Y). When compare gives no number (a missing or unreadable file)
# it says so and returns 1, so that no comparison passes on an error.
differing() {
  local a="$1" b="$2" out rc
  if [ -n "${3:-}" ]; then a="$a[$3]"; b="$b[$3]"; fi
  out="$(timeout "$T" compare -metric AE "$a" "$b" null: 2>&1)"
  rc=$?
  if [ "$rc" -gt 1 ] || ! [[ "$out" =~ ^[0-9]+(\.[0-9]+)?(e\+?[0-9]+)?$ ]]; then
    echo "compare gave no number: $out" >&2
    return 1
  fi
  echo "$out"
}

# same A B [REGION] / differ A B [REGION]: whether the pictures agree or differ; false
# when they cannot be compared.
same() { local n; n="$(differing "$@")" && [ "$n" = 0 ]; }
differ() { local n; n="$(differing "$@")" && [ "$n" != 0 ]; }

# region_rgb PNG REGION: the mean red, green and blue (0-255) of REGION (WxH+X+Y) of the
# picture PNG. Says so and returns 1 when it reads no three numbers (a missing or unreadable
# picture), so that no check of a colour passes on an error.
region_rgb() {
  local out
  out="$(timeout "$T" convert "$1" -crop "$2" +repage -format "%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]" info: 2>&1)"
  if ! [[ "$out" =~ ^[0-9.]+\ [0-9.]+\ [0-9.]+$ ]]; then
    echo "no colour read from $(basename "$1") [$2]: ${out:-nothing}" >&2
    return 1
  fi
  echo "$out"
}

# error_box PNG STRIPE: 0 when the editor's error box shows in the picture PNG (STRIPE, a
# part of its red left stripe, is red), 1 when it does not, 2 when the picture does not read.
error_box() {
  local rgb r g b
  rgb="$(region_rgb "$1" "$2")" || return 2
  read -r r g b <<<"$rgb"
  awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r > 150 && g < 110 && b < 110) }'
}
# no_error_box PNG STRIPE: the picture reads and shows no error box.
no_error_box() {
  error_box "$@"
  [ $? = 1 ]
}

# brightness PNG: the mean of all channels over the whole image, 0 (black) to 1 (white).
brightness() {
  timeout "$T" convert "$1" -colorspace Gray -format "%[fx:mean]" info:
}

# Messages of the log lines (time stamp, tag, colours and a Windows line end removed).
log_messages() {
  sed -E 's/\x1b\[[0-9;]*m//g; s/\r$//; s/^[0-9-]+ [0-9:]+: [A-Z][A-Z ]{6}( \([^)]*\) *)? //' "$1/stderr.log" 2>/dev/null
}

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
  fi
  echo "$failures check(s) failed" >&2
  exit 1
}
