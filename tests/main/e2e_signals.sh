#!/usr/bin/env bash
# Ctrl+C (SIGINT) and `kill` (SIGTERM) end the show, with the shells' exit statuses 130 and
# 143, within a few seconds:
#  1. while it plays (the picture on screen): the frame loop notes the signal, logs it, and
#     ends the process;
#  2. while it starts, in the middle of its shader builds (the driver's shader cache off, so
#     that they take seconds): the process ends at once, before any frame.
# The program runs as a background job of this script, which inherits SIGINT ignored: the
# program takes it all the same.
EXE="$1"
XCLOSE="$2"
source "$(dirname "$0")/e2e_lib.sh"
# Seconds a signalled program may take to end: many frames, yet far less than it would run.
STOP_SECONDS=15

# start DIR [ENV=VALUE...]: the show in DIR. A simple command in the background, so that it
# inherits SIGINT ignored (a subshell would not).
start() {
  local dir="$1"
  shift
  env -C "$dir" "$@" "$EXE" >"$dir/stdout.log" 2>"$dir/stderr.log" &
  PID=$!
}

for signal in INT TERM; do
  case "$signal" in
    INT) status=130 said="Interrupted: the show stops" ;;
    TERM) status=143 said="Terminated: the show stops" ;;
  esac

  # 1. Playing.
  dir="$(make_workdir)"
  start "$dir"
  if await "SIG$signal while playing: the show on screen" shown "$dir/playing.png"; then
    kill -s "$signal" "$PID"
    wait_exit "$STOP_SECONDS" || fail "SIG$signal while playing: still running after $STOP_SECONDS s"
    [ "${RC:-x}" = "$status" ] || fail "SIG$signal while playing: exit status ${RC:-none}, expected $status"
    [ "$(log_messages "$dir" | grep -cF -- "$said")" = 1 ] || fail "SIG$signal while playing: no '$said' record"
  fi
  [ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 20; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"

  # 2. Starting: the signal comes as the shaders start building.
  dir="$(make_workdir)"
  start "$dir" MESA_SHADER_CACHE_DISABLE=true
  if await "SIG$signal while starting: the 'Loading shaders...' record" logged "$dir" "Loading shaders..."; then
    kill -s "$signal" "$PID"
    wait_exit "$STOP_SECONDS" || fail "SIG$signal while starting: still running after $STOP_SECONDS s"
    [ "${RC:-x}" = "$status" ] || fail "SIG$signal while starting: exit status ${RC:-none}, expected $status"
    # It ended where it was, without a frame loop to log the stop.
    log_messages "$dir" | grep -qF -- "$said" && fail "SIG$signal while starting: the start-up was not cut short"
    log_messages "$dir" | grep -qF -- " - update" && fail "SIG$signal while starting: every program was built first"
  fi
  [ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 20; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"
done
finish
