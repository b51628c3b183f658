# Helpers for end-to-end tests of the executable under a real X display.
# Sourced by the e2e_*.sh scripts; expects EXE (the executable) and XCLOSE (the xclose tool).

set -uo pipefail
TITLE="Brimo52 - Korvel12"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A fresh working directory with the repository's shaders and no soundtrack.
make_workdir() {
  local dir
  dir="$(mktemp -d)"
  mkdir -p "$dir/data/sound"
  ln -s "$REPO/data/shaders" "$dir/data/shaders"
  echo "$dir"
}

# start_exe DIR [ENV=VALUE...]: runs the executable in DIR in the background, its standard
# error in DIR/stderr.log and standard output in DIR/stdout.log; sets PID.
start_exe() {
  local dir="$1"
  shift
  (cd "$dir" && exec env "$@" "$EXE" >"$dir/stdout.log" 2>"$dir/stderr.log") &
  PID=$!
}

# wait_for_log DIR TEXT [SECONDS]: waits until TEXT appears in DIR/stderr.log.
wait_for_log() {
  local dir="$1" text="$2" limit="${3:-20}" i
  for ((i = 0; i < limit * 10; i++)); do
    grep -qF -- "$text" "$dir/stderr.log" 2>/dev/null && return 0
    kill -0 "$PID" 2>/dev/null || { grep -qF -- "$text" "$dir/stderr.log" 2>/dev/null; return $?; }
    sleep 0.1
  done
  return 1
}

# wait_exit [SECONDS]: waits for PID to end and sets RC; kills it and fails after the limit.
wait_exit() {
  local limit="${1:-20}" i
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

# Sends a key to the program's window (xdotool key names: space, F5, F6, Escape).
send_key() {
  xdotool search --sync --name "^$TITLE\$" windowfocus --sync %1 key "$1"
}

# brightness PNG: the mean of all channels over the whole image, 0 (black) to 1 (white).
brightness() {
  convert "$1" -colorspace Gray -format "%[fx:mean]" info:
}

# Messages of the log lines (time stamp, tag, colours and a Windows line end removed).
log_messages() {
  sed -E 's/\x1b\[[0-9;]*m//g; s/\r$//; s/^[0-9-]+ [0-9:]+: [A-Z][A-Z ]{6}( \([^)]*\) *)? //' "$1/stderr.log"
}

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
  fi
  echo "$failures check(s) failed" >&2
  exit 1
}
